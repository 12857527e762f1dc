#include "raster/random.h"

#include <chrono>

namespace raster {

// The generator's state: a linear congruential sequence modulo 2^32 (multiplier 134775813,
// increment 1). Touched from the UI thread only.
std::uint32_t g_randSeed = 0;

void RandSeed(std::uint32_t seed) {
    g_randSeed = seed;
}

std::uint32_t RandSeedValue() {
    return g_randSeed;
}

void RandomizeFromClock() {
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    RandSeed(std::uint32_t(ticks) ^ std::uint32_t(std::uint64_t(ticks) >> 32));
}

int Random(int n) {
    if (n <= 0)
        return 0;
    g_randSeed = g_randSeed * 134775813u + 1u;
    return int((std::uint64_t(g_randSeed) * std::uint32_t(n)) >> 32);
}

}  // namespace raster
