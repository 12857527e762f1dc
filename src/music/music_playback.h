#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "music/media_player.h"
#include "music/mpeg_player.h"
#include "music/poll_timer.h"

namespace music {

using StringList = std::vector<std::string>;

// The playlist.
struct TMyMusicSet {
    std::unique_ptr<StringList> Tracks;  // created on first use
    bool Shuffle = false;
    bool Loop = false;
    std::string CurrentTrack;       // empty when none plays
    std::int32_t TrackIndex = -1;   // -1: before the first track, or finished
    std::int32_t PlayedCount = -1;  // shuffled tracks started since the playlist was set, - 1
};

// What the music needs from its surroundings.
struct MusicEnvironment {
    PollTimerFactory timers;
    std::function<std::unique_ptr<MediaPlayer>()> makeMediaPlayer;
    // Folder of the decoder library; empty lets the system's library search find it.
    std::string decoderFolder;
    // Re-seeds the shared random generator when a playlist is set (from the clock by default).
    std::function<void()> reseed;
};

// The settings the music reads when it starts.
struct MusicSettings {
    bool PlayMusic = false;
    bool RandomMusic = false;
    bool LoopMusic = false;
    StringList Music;
};

// The background music: a playlist played track after track, MP3 through the MPEG player
// (unless UseMediaPlayerForMp3) and everything else through the media player. The end of each
// track starts the next; a track that fails to start ends the music. Everything runs on the UI
// thread; no failure leaves here.
class MusicPlayback {
public:
    explicit MusicPlayback(MusicEnvironment environment);
    ~MusicPlayback();
    MusicPlayback(const MusicPlayback&) = delete;
    MusicPlayback& operator=(const MusicPlayback&) = delete;

    void StartMusic(const MusicSettings& settings);
    void SetPlaylist(const StringList& Source, bool Shuffle, bool Loop);
    void ClearPlaylist();
    void ChooseNextTrack();
    void PlayNextTrack();
    void PlayWithMpegPlayer(const std::string& Path);
    void StopMpegPlayer();
    void PlayWithMediaPlayer(const std::string& Path);
    void StopMediaPlayer();
    void StopMusic();

    bool UseMediaPlayerForMp3 = false;
    const TMyMusicSet& MusicSet() const { return m_set; }
    TMPEGPlayer* MpegPlayer() { return m_mpegPlayer.get(); }
    MediaPlayer* Media() { return m_mediaPlayer.get(); }

private:
    bool goesToMpegPlayer(const std::string& track) const;
    void makeMediaPlayer();

    MusicEnvironment m_env;
    TMyMusicSet m_set;
    std::unique_ptr<TMPEGPlayer> m_mpegPlayer;
    std::unique_ptr<MediaPlayer> m_mediaPlayer;
};

}  // namespace music
