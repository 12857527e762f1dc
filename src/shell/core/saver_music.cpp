/*
 * Adapts the shell's timers to the music's poll timers, and passes the saver settings to the music
 * playback that the class owns and drives through MusicControl's calls.
 */
#include "shell/core/saver_music.h"

#include "settings/saver_setting.h"

namespace shell {
namespace {

class ShellPollTimer final : public music::PollTimer {
public:
    explicit ShellPollTimer(std::unique_ptr<ShellTimer> timer) : m_timer(std::move(timer)) {}
    void setInterval(int milliseconds) override { m_timer->setInterval(milliseconds); }
    int interval() const override { return m_timer->interval(); }
    // Starting a running timer would begin its interval afresh, so only a stopped timer is started
    // and a running one keeps its count.
    void setEnabled(bool enabled) override {
        if (!enabled)
            m_timer->stop();
        else if (!m_timer->isActive())
            m_timer->start();
    }
    bool enabled() const override { return m_timer->isActive(); }

private:
    std::unique_ptr<ShellTimer> m_timer;
};

}  // namespace

music::PollTimerFactory PollTimersOn(TimerFactory timers) {
    // The factory keeps its own copy of `timers`, and each call wraps one new shell timer that
    // calls `onTick`.
    return [timers = std::move(timers)](std::function<void()> onTick) {
        return std::unique_ptr<music::PollTimer>(
            std::make_unique<ShellPollTimer>(timers(std::move(onTick))));
    };
}

using settings::SaverSetting;

SaverMusic::SaverMusic(music::MusicEnvironment environment)
    : m_playback(std::make_unique<music::MusicPlayback>(std::move(environment))) {
    // The MP3 choice is read once here; setMediaPlayerMp3 replaces it later.
    m_playback->UseMediaPlayerForMp3 = SaverSetting.MediaPlayerMp3;
}

SaverMusic::~SaverMusic() = default;

// The settings are copied at each start, so changes made since then take effect at the next
// StartMusic.
void SaverMusic::StartMusic() {
    music::MusicSettings settings;
    settings.PlayMusic = SaverSetting.PlayMusic;
    settings.RandomMusic = SaverSetting.RandomMusic;
    settings.LoopMusic = SaverSetting.LoopMusic;
    settings.Music = SaverSetting.Music;
    m_playback->StartMusic(settings);
}

void SaverMusic::ClearPlaylist() {
    m_playback->ClearPlaylist();
}
void SaverMusic::StopMusic() {
    m_playback->StopMusic();
}
void SaverMusic::setMediaPlayerMp3(bool on) {
    m_playback->UseMediaPlayerForMp3 = on;
}

}  // namespace shell
