#pragma once

#include "shell/core/saver_music.h"

namespace shell {

// The saver's background music on Linux: MP3 by the decoder library and the rest by Qt
// Multimedia, track ends polled on Qt timers.
class PlaylistMusic final : public SaverMusic {
public:
    PlaylistMusic();
};

}  // namespace shell
