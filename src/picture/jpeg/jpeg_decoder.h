#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "raster/bitmap.h"

namespace picture {

// Decodes a JPEG file with libjpeg-turbo into `Bitmap`, which takes the picture's size and
// pixels, turned upright by the file's EXIF orientation. A file that cannot be read, is not a
// JPEG, or whose pixel data is cut short or damaged raises PictureError and leaves `Bitmap` as
// it was. Harmless irregularities (extra bytes between markers, unknown JFIF versions) are
// tolerated.
void LoadJpegToBitmap(raster::Bitmap& Bitmap, const std::string& FileName);

// Given the size of the whole picture upright, the smallest size it will be shown at; an empty
// size (or no goal at all) asks for the full size.
using JpegScaleGoal = std::function<raster::Size(raster::Size uprightSize)>;

struct JpegDecodeResult {
    raster::Size uprightSize;  // the whole picture, upright, before any scaling
    int scaleDenominator = 1;  // the picture was decoded at 1/scaleDenominator of that size
};

// LoadJpegToBitmap at a reduced DCT scale when the goal allows (jpegScaleDenominator).
JpegDecodeResult decodeJpegFile(const std::string& fileName, const JpegScaleGoal& goal,
                                raster::Bitmap& bitmap);

// The same for a file's bytes in memory. A set `cancel` (checked between rows) ends the decode
// with PictureError.
JpegDecodeResult decodeJpegBytes(std::span<const std::uint8_t> file, const JpegScaleGoal& goal,
                                 raster::Bitmap& bitmap,
                                 const std::atomic<bool>* cancel = nullptr);

// The largest of 8, 4, 2 for which a picture of `full` size decoded at 1/d (each side rounded
// up, as libjpeg does) still covers `goal` in both directions; 1 when none does or the goal
// is empty.
int jpegScaleDenominator(raster::Size full, raster::Size goal);

}  // namespace picture
