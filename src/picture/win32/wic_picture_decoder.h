#pragma once

#include <cstdint>
#include <span>

#include "picture/picture_decoder.h"

namespace picture {

// Decodes pictures with the Windows Imaging Component, each file read as the format it is
// asked for, converted to 32-bit BGRA (indexed GIF to 24-bit fails under Wine). Of an icon,
// the largest image is taken, then the deepest (the bit depths from our own reading of the
// file, icon_file.h). Metafiles are played by GDI itself into a DIB section at the metafile's
// own size: an EMF's frame, a placeable WMF's bounds, or the first window extent of a plain
// WMF, at 96 dots per inch.
class WicPictureDecoder final : public PictureDecoder {
public:
    bool decodePicture(PictureFormat format, std::span<const std::uint8_t> file,
                       PixelBlock& out) override;
    bool decodeMetafile(std::span<const std::uint8_t> file, std::uint32_t background,
                        PixelBlock& out) override;
};

}  // namespace picture
