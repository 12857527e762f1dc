#pragma once

namespace shell {

// The background music as the saver's windows drive it. The full-screen window starts the
// music when it shows and, on closing, empties the playlist before it stops the player so that
// the stop's end notification cannot start another track.
class MusicControl {
public:
    virtual ~MusicControl() = default;
    virtual void StartMusic() = 0;
    virtual void ClearPlaylist() = 0;
    virtual void StopMusic() = 0;
    // Whether MP3 tracks go to the media player instead of the MPEG player.
    virtual void setMediaPlayerMp3(bool on) = 0;
};

// No music: every call does nothing.
class SilentMusic final : public MusicControl {
public:
    void StartMusic() override {}
    void ClearPlaylist() override {}
    void StopMusic() override {}
    void setMediaPlayerMp3(bool) override {}
};

}  // namespace shell
