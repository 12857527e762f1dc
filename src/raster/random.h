#pragma once

#include <cstdint>

namespace raster {

// The one process-wide pseudo-random generator. Everything random in the saver (picture and
// style choice, placement, the random styles, the music shuffle) draws from it, so that a
// fixed seed gives a repeatable sequence.
void RandSeed(std::uint32_t seed);
void RandomizeFromClock();
// A uniform integer in 0..n-1; 0 when n <= 0.
int Random(int n);

}  // namespace raster
