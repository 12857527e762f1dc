#pragma once

#include <cstdint>

namespace raster {

// a * b / c with a 64-bit intermediate, rounded to the nearest integer with halves away from
// zero; -1 when c is 0 or the result does not fit in 32 bits.
int MulDiv(int a, int b, int c);

}  // namespace raster
