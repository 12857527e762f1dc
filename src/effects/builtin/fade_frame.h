#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/bitmap.h"

namespace effects {

// Blends `picture` into `screen` byte by byte, in place: S := S × (100 − P) div 100 + N × P div
// 100, the two products divided separately (so 255 and 255 at P = 50 give 254). P outside
// 0..100 counts as the nearer end. Only the area the two bitmaps share is touched. Given
// `oldView`, the result is that of drawing it at (0, 0) first; when the three bitmaps have one
// size, each pixel is then read from it and written once.
void FadeFrame(raster::Bitmap& screen, const raster::Bitmap& picture, int P,
               const raster::Bitmap* oldView = nullptr);

// The ways of blending a run of bytes; FadeFrame takes the fastest the processor runs, streamed
// (its stores past the cache) for a large frame from the old view. All give the same bytes.
enum class FadeKernel { Portable, Sse2, Avx2, Avx2Streamed };
bool FadeKernelAvailable(FadeKernel kernel);
// d := s × (100 − P) div 100 + n × P div 100 over `bytes` bytes, with the given kernel (which
// must be available); d may be s.
void FadeBytes(FadeKernel kernel, std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* n,
               std::size_t bytes, int P);

}  // namespace effects
