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

// Writes `image` as a PNG at zlib's fastest compression level: the default level spends
// seconds on a large frame or sheet for files only a little smaller. False when it fails.
bool savePng(const QImage& image, const std::string& path);

}  // namespace render
