#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/picture_decoder.h"
#include "raster/bitmap.h"
#include "transition/jpeg_decoder.h"
#include "transition/picture.h"
#include "transition/picture_error.h"

namespace transition {

class TCustomVantuscreen;

// Loads a picture file into Target by its extension and flattens it on Control's Color:
//   ".JPG", ".JPEG"  libjpeg-turbo (LoadJpegToBitmap), upright by EXIF; not flattened
//   ".GIF"           the first image, flattened
//   ".BMP"           every Windows and OS/2 variant; not flattened (alpha is ignored)
//   ".ICO"           the largest image, flattened
//   ".WMF", ".EMF"   the metafile player, flattened
//   ".PNG", ".WEBP"  flattened
// The extension is the file name's from its last "." on, compared in upper case. Other formats
// than JPEG go through Control's PictureDecoder. Any other extension, a missing file, a file
// that cannot be decoded, or a missing decoder raises PictureError and leaves Target as it was.
void LoadPictureFile(const TCustomVantuscreen& Control, TPicture& Target,
                     const std::string& FileName);

// LoadPictureFile with a JPEG decoded at a reduced DCT scale when `goal` allows. The result
// tells the size of the whole picture (upright) before scaling.
raster::Size loadPictureFileScaled(const TCustomVantuscreen& control, TPicture& target,
                                   const std::string& fileName, const JpegScaleGoal& goal);

// The extension of a path's file name (from the last "." of the part after the last "/" or
// "\"), in upper case; empty when the name has no ".".
std::string upperExtension(std::string_view path);

// A decoded picture drawn over a bitmap of its size filled with `color`: each pixel blends
// with the colour by its alpha (0 shows only the colour, 255 only the pixel).
raster::Bitmap FlattenPicture(const platform::PixelBlock& picture, raster::ColorRef color);

// A decoded picture's colours as they stand, its alpha ignored.
raster::Bitmap opaqueBitmap(const platform::PixelBlock& picture);

}  // namespace transition
