#pragma once

#include <QImage>
#include <optional>
#include <string>

#include "raster/bitmap.h"

namespace render {

// Reads a picture file into a 24-bit bitmap as the saver loads it (by extension, flattened on
// black); nothing when it cannot be read.
std::optional<raster::Bitmap> loadPicture(const std::string& path);

// The bitmap as a 24-bit image (a copy).
QImage toImage(const raster::Bitmap& bitmap);

}  // namespace render
