#include "shell/core/saver_music.h"

#include "settings/saver_setting.h"

namespace shell {

using settings::SaverSetting;

SaverMusic::SaverMusic(music::MusicEnvironment environment)
    : m_playback(std::make_unique<music::MusicPlayback>(std::move(environment))) {
    m_playback->UseMediaPlayerForMp3 = SaverSetting.MediaPlayerMp3;
}

SaverMusic::~SaverMusic() = default;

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
