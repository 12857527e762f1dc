#pragma once

#include <memory>

#include "music/music_playback.h"
#include "shell/core/music_control.h"
#include "shell/core/shell_host.h"

namespace shell {

// The music's poll timers on the shell's timers: enabling a timer that runs leaves its interval
// running, as the music expects.
music::PollTimerFactory PollTimersOn(TimerFactory timers);

// The saver's background music: the "Music" list of the settings played through the playlist,
// on the players that `environment` makes.
class SaverMusic : public MusicControl {
public:
    explicit SaverMusic(music::MusicEnvironment environment);
    ~SaverMusic() override;

    void StartMusic() override;
    void ClearPlaylist() override;
    void StopMusic() override;
    void setMediaPlayerMp3(bool on) override;

    music::MusicPlayback& playback() { return *m_playback; }

private:
    std::unique_ptr<music::MusicPlayback> m_playback;
};

}  // namespace shell
