#include "shell/playlist_music.h"

#include "music/music_playback.h"
#include "music/qt/qt_media_player.h"
#include "music/qt/qt_poll_timer.h"
#include "settings/saver_setting.h"

namespace shell {

using settings::SaverSetting;

PlaylistMusic::PlaylistMusic() {
    music::MusicEnvironment environment;
    environment.timers = music::makeQtPollTimer;
    environment.makeMediaPlayer = [] { return std::make_unique<music::QtMediaPlayer>(); };
    m_playback = std::make_unique<music::MusicPlayback>(std::move(environment));
    m_playback->UseMediaPlayerForMp3 = SaverSetting.MediaPlayerMp3;
}

PlaylistMusic::~PlaylistMusic() = default;

void PlaylistMusic::StartMusic() {
    music::MusicSettings settings;
    settings.PlayMusic = SaverSetting.PlayMusic;
    settings.RandomMusic = SaverSetting.RandomMusic;
    settings.LoopMusic = SaverSetting.LoopMusic;
    settings.Music = SaverSetting.Music;
    m_playback->StartMusic(settings);
}

void PlaylistMusic::ClearPlaylist() { m_playback->ClearPlaylist(); }
void PlaylistMusic::StopMusic() { m_playback->StopMusic(); }
void PlaylistMusic::setMediaPlayerMp3(bool on) { m_playback->UseMediaPlayerForMp3 = on; }

}  // namespace shell
