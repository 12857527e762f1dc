#pragma once

#include <cstdint>

namespace raster {

// The one process-wide pseudo-random generator. Everything random in the saver (picture and
// style choice, placement, the random styles, the music shuffle) draws from it, so that a
// fixed seed gives a repeatable sequence.
//
// Each draw advances the 32-bit state s := s * 134775813 + 1 (mod 2^32) and scales it:
// Random(n) = (s * n) >> 32. The state is the plain global g_randSeed.
extern std::uint32_t g_randSeed;

void RandSeed(std::uint32_t seed);
// The current state (the seed of the next draw).
std::uint32_t RandSeedValue();
void RandomizeFromClock();
// A uniform integer in 0..n-1; 0 when n <= 0.
int Random(int n);

}  // namespace raster
