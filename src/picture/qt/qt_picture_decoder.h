#pragma once

#include <cstdint>
#include <span>

#include "picture/picture_decoder.h"

namespace picture {

// Decodes pictures with Qt's image readers, each file read as the format it is asked for, and
// BMP files with the metafile player's bounds-checked bitmap decoder (Qt's BMP reader refuses
// the 16-, 52- and 56-byte information headers and returns a cut file with undefined rows).
//
// A BMP must pass bmp::pixelDataFits first, and a run-length BMP is expanded by us into a plain
// one; Qt's GIF reader shows a cut first image half blank, so a GIF must pass
// gif::firstImageComplete, and its logical screen outside the first image comes back
// transparent. Qt's PNG, WebP and icon readers refuse cut files by themselves. Of the largest
// images of an icon the one with the most colours is taken. Metafiles go to the metafile
// player.
class QtPictureDecoder final : public PictureDecoder {
public:
    bool decodePicture(PictureFormat format, std::span<const std::uint8_t> file,
                       PixelBlock& out) override {
        return decodeBytes(format, file, out);
    }
    // Through the metafile player (picture/metafile.h).
    bool decodeMetafile(std::span<const std::uint8_t> file, std::uint32_t background,
                        PixelBlock& out) override;

    static bool decodeBytes(PictureFormat format, std::span<const std::uint8_t> bytes,
                            PixelBlock& out);
};

}  // namespace picture
