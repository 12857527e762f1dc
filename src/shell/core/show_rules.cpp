/*
 * Pure helpers for the slideshow's choices (transition speed, next picture and transition style),
 * kept apart from the runner so they can be checked on their own.
 */
#include "shell/core/show_rules.h"

#include "raster/random.h"

namespace shell {

// Lower settings give bigger steps and shorter delays: 1 gives step 10 with delay 1, and 5 gives
// step 1 with delay 30.
std::optional<TransitionSpeed> SpeedForSetting(int effectSpeed2) {
    switch (effectSpeed2) {
        case 1:
            return TransitionSpeed{10, 1};
        case 2:
            return TransitionSpeed{6, 20};
        case 3:
            return TransitionSpeed{4, 30};
        case 4:
            return TransitionSpeed{2, 30};
        case 5:
            return TransitionSpeed{1, 30};
        default:
            return std::nullopt;
    }
}

int NextPictureIndex(int current, int count, bool shuffled) {
    if (count <= 0)
        return -1;
    if (!shuffled)
        return current + 1 < count ? current + 1 : 0;
    int candidate = raster::Random(count);
    // With one entry every draw repeats `current`, so no redraw is tried, and the limit of 300
    // bounds the loop.
    for (int redraws = 0; candidate == current && count >= 2 && redraws < 300; ++redraws) {
        candidate = raster::Random(count);
    }
    return candidate;
}

int NextExistingPicture(int current, int count, bool shuffled,
                        const std::function<bool(int index)>& exists) {
    int candidate = NextPictureIndex(current, count, shuffled);
    if (candidate < 0)
        return -1;
    for (int redraws = 0; shuffled && redraws < kMissingRedraws; ++redraws) {
        if (exists(candidate))
            return candidate;
        candidate = NextPictureIndex(current, count, true);
    }
    // The walk wraps with the modulo and tries each index once, with `current` last in order:
    // count 3 and current 2 try 0, 1, then 2.
    for (int tried = 0; tried < count; ++tried, candidate = (candidate + 1) % count) {
        if (exists(candidate))
            return candidate;
    }
    return -1;
}

effects::TShowStyle ChooseStyle(const settings::TEffectSet& set) {
    bool reachable = false;
    // The scan makes sure the draw loop below has a member to hit, and drawing until one is a
    // member gives each member an equal chance.
    for (int style = 1; style <= 150 && !reachable; ++style)
        reachable = set.test(std::size_t(style));
    if (!reachable)
        return 0;
    for (;;) {
        const int style = raster::Random(150) + 1;
        if (set.test(std::size_t(style)))
            return effects::TShowStyle(style);
    }
}

}  // namespace shell
