#pragma once

#include <cstdint>

#include "process_stats.h"

namespace soak {

struct SoakOptions {
    int transitions = 1000;
    int warmUp = 0;  // 0: a tenth of the run, at least 50
    std::uint32_t seed = 1;
    int pictures = 16;
    // Growth allowed after warm-up before the run counts as leaking.
    std::int64_t residentGrowthLimit = std::int64_t(8) << 20;
    int reportEvery = 0;  // print a line every this many ticks; 0: none
};

struct SoakReport {
    int ticks = 0;            // timer ticks driven
    int transitions = 0;      // transitions that ran to completion
    std::int64_t frames = 0;  // progress changes, each one composed frame
    int threadedTransitions = 0;
    int stalls = 0;  // ticks whose transition did not end in time
    int resizes = 0;
    int settingChanges = 0;
    int emptied = 0;  // times the picture folder was emptied
    ProcessStats start, warm, end;
};

// Runs the slideshow runner with its real control in the application's event loop (which must
// exist) through `options.transitions` ticks, changing the pictures, the settings, the control's
// size and the pacing under it.
SoakReport runSoak(const SoakOptions& options);

}  // namespace soak
