#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "picture/picture_decoder.h"
#include "picture/picture_error.h"
#include "picture/picture_file.h"
#include "raster/bitmap.h"
#include "transition/picture.h"

namespace transition {

class TCustomVantuscreen;

// Loads a picture file into Target by its extension (picture::decodePictureFile) and flattens
// it on Control's Color: GIF, ICO, PNG, WebP and metafiles are drawn on the colour by their
// alpha; JPEG and BMP are taken as they are. Other formats than JPEG go through Control's
// PictureDecoder. A file that cannot be loaded raises picture::PictureError and leaves Target
// as it was.
void LoadPictureFile(const TCustomVantuscreen& Control, TPicture& Target,
                     const std::string& FileName);

// LoadPictureFile with a JPEG decoded at a reduced DCT scale when `goal` allows. The result
// tells the size of the whole picture (upright) before scaling.
raster::Size loadPictureFileScaled(const TCustomVantuscreen& control, TPicture& target,
                                   const std::string& fileName, const picture::JpegScaleGoal& goal);

// Reads (readPictureFile), decodes and flattens a picture file as LoadPictureFile does, on any
// thread: it touches nothing but its arguments. A scrambled file is complemented in memory;
// no plain copy is written anywhere. Raises picture::PictureError (also when `cancel` is set).
LoadedPicture loadPicture(picture::PictureDecoder* decoder, const std::string& fileName,
                          bool scrambled, raster::ColorRef color,
                          const picture::JpegScaleGoal& goal,
                          const picture::CancelFlag* cancel = nullptr);

// A decoded picture drawn over a bitmap of its size filled with `color`: each pixel blends
// with the colour by its alpha (0 shows only the colour, 255 only the pixel).
raster::Bitmap FlattenPicture(const picture::PixelBlock& picture, raster::ColorRef color);

// A decoded picture's colours as they stand, its alpha ignored.
raster::Bitmap opaqueBitmap(const picture::PixelBlock& picture);

}  // namespace transition
