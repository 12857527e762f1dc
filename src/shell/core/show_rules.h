#pragma once

#include <functional>
#include <optional>

#include "effects/effect_table.h"
#include "settings/saver_setting.h"

namespace shell {

// The slideshow's choices, apart from the runner so they can be checked on their own. Every
// random draw comes from the process-wide generator.

// Step and Delay for an "EffectSpeed2" value (1 fastest .. 5 slowest); nothing for any other
// value, which keeps the control's own.
struct TransitionSpeed {
    int step = 0;
    int delay = 0;
};
std::optional<TransitionSpeed> SpeedForSetting(int effectSpeed2);

// The index of the next picture of `count`: in order (wrapping to 0), or shuffled: a draw that
// is redrawn while it repeats `current`, at most 300 further draws.
int NextPictureIndex(int current, int count, bool shuffled);

// The next entry of `count` that `exists` accepts, -1 when none does. In order, the entries
// after NextPictureIndex's are tried in turn (one round, wrapping). Shuffled, a missing entry is
// drawn again (NextPictureIndex), so every existing entry other than `current` stays equally
// likely; after kMissingRedraws missing draws the list is walked in order from the last draw,
// so a list of missing entries ends the search.
constexpr int kMissingRedraws = 300;
int NextExistingPicture(int current, int count, bool shuffled,
                        const std::function<bool(int index)>& exists);

// A style drawn uniformly from the members 1..150 of `set`; 0 (a plain change) when it has
// none, so a set holding only 0 or 151 never draws for ever.
effects::TShowStyle ChooseStyle(const settings::TEffectSet& set);

}  // namespace shell
