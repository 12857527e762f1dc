/*
 * Builds a Qt music environment, with timers from makeQtPollTimer and a factory that makes a new
 * QtMediaPlayer on each call, and hands it to SaverMusic.
 */
#include "shell/playlist_music.h"

#include "music/qt/qt_media_player.h"
#include "music/qt/qt_poll_timer.h"

namespace shell {
namespace {

music::MusicEnvironment qtMusicEnvironment() {
    music::MusicEnvironment environment;
    environment.timers = music::makeQtPollTimer;
    environment.makeMediaPlayer = [] { return std::make_unique<music::QtMediaPlayer>(); };
    return environment;
}

}  // namespace

PlaylistMusic::PlaylistMusic() : SaverMusic(qtMusicEnvironment()) {}

}  // namespace shell
