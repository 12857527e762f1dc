#pragma once

#include <cstdint>
#include <span>

#include "raster/bitmap.h"

namespace picture {

// The orientation tag (0x0112) of an APP1 Exif segment's first image directory: 1..8 as the
// TIFF standard numbers them (1 upright, 3 turned half round, 6 and 8 turned a quarter, the
// even ones and 5, 7 mirrored). `segment` is the marker's payload without the length bytes:
// "Exif\0\0" and a TIFF structure in either byte order. Every offset is checked against the
// segment; anything missing, malformed or out of range gives 1.
int exifOrientation(std::span<const std::uint8_t> segment);

// The size of a stored picture of size `stored` once shown upright: width and height swap for
// orientations 5..8.
raster::Size orientedSize(raster::Size stored, int orientation);

// `stored` turned and mirrored upright into `upright` (which takes orientedSize). Orientation 1,
// or any value outside 2..8, copies.
void orientBitmap(const raster::Bitmap& stored, int orientation, raster::Bitmap& upright);

// `decoded` as `bitmap`, turned upright: moved as it is for orientation 1, else turned into a
// new bitmap.
void takeUpright(raster::Bitmap&& decoded, int orientation, raster::Bitmap& bitmap);

}  // namespace picture
