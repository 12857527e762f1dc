#pragma once

#include "music/poll_timer.h"

namespace music {

// PollTimer on a QTimer of the calling (UI) thread.
std::unique_ptr<PollTimer> makeQtPollTimer(std::function<void()> onTick);

}  // namespace music
