#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "picture/jpeg/jpeg_decoder.h"
#include "picture/picture_decoder.h"
#include "picture/picture_reader.h"
#include "raster/bitmap.h"

namespace picture {

// A picture file decoded by its extension:
//   ".JPG", ".JPEG"  libjpeg-turbo (LoadJpegToBitmap), upright by EXIF, into `bitmap`
//   ".GIF"           the first image
//   ".BMP"           every Windows and OS/2 variant; its alpha carries no meaning
//   ".ICO"           the largest image
//   ".WMF", ".EMF"   the metafile player, on the background colour
//   ".PNG", ".WEBP"
// Every format but JPEG comes back as `block`; `flatten` tells whether its alpha means
// transparency (the picture is then drawn on a colour) or is to be ignored.
struct DecodedFile {
    raster::Bitmap bitmap;  // JPEG
    PixelBlock block;       // every other format
    bool flatten = false;
    raster::Size uprightSize;  // the whole picture before any DCT scaling
};

// Decodes `fileName` by its extension (compared in upper case), read with readPictureFile.
// Formats other than JPEG go through `decoder`; metafiles are played on `background`
// (0x00BBGGRR). Any other extension, a missing or refused file, a file that cannot be decoded,
// or a missing decoder raises PictureError.
DecodedFile decodePictureFile(PictureDecoder* decoder, const std::string& fileName,
                              std::uint32_t background, const JpegScaleGoal& goal);

// The format `fileName`'s extension names; nothing for any other extension.
std::optional<FileKind> fileKindOf(std::string_view fileName);

// Decodes a file's bytes as `kind`, as decodePictureFile does; `cancel` ends a JPEG decode
// early.
DecodedFile decodePictureBytes(PictureDecoder* decoder, FileKind kind,
                               std::span<const std::uint8_t> file, std::uint32_t background,
                               const JpegScaleGoal& goal, const CancelFlag* cancel = nullptr);

// The extension of a path's file name (from the last "." of the part after the last "/" or
// "\"), in upper case; empty when the name has no ".".
std::string upperExtension(std::string_view path);

}  // namespace picture
