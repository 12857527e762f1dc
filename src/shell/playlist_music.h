#pragma once

#include <memory>

#include "shell/music_control.h"

namespace music {
class MusicPlayback;
}

namespace shell {

// The saver's background music: the "Music" list of the settings played through the playlist,
// MP3 by the decoder library and the rest by Qt Multimedia, driven by the full-screen window.
class PlaylistMusic final : public MusicControl {
public:
    PlaylistMusic();
    ~PlaylistMusic() override;

    void StartMusic() override;
    void ClearPlaylist() override;
    void StopMusic() override;
    void setMediaPlayerMp3(bool on) override;

    music::MusicPlayback& playback() { return *m_playback; }

private:
    std::unique_ptr<music::MusicPlayback> m_playback;
};

}  // namespace shell
