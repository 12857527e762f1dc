#pragma once

#include <cstdint>
#include <span>

#include "picture/picture_decoder.h"

namespace picture {

// Decodes pictures with Qt's image readers, each file read as the format it is asked for.
//
// Qt's BMP reader returns a cut file as a whole picture with undefined rows, and leaves the
// pixels that a run-length stream skips undefined; its GIF reader shows a cut first image half
// blank. So a BMP must pass bmp::pixelDataFits first, and a run-length BMP is expanded by us
// into a plain one; a GIF must pass gif::firstImageComplete. Qt's PNG, WebP and icon readers
// refuse cut files by themselves. Metafiles go to the metafile player.
class QtPictureDecoder final : public PictureDecoder {
public:
    bool decodePicture(PictureFormat format, const std::string& fileName, PixelBlock& out) override;
    // Through the metafile player (platform/metafile.h).
    bool decodeMetafile(const std::string& fileName, std::uint32_t background,
                        PixelBlock& out) override;

    // The same for a file's bytes in memory.
    static bool decodeBytes(PictureFormat format, std::span<const std::uint8_t> bytes,
                            PixelBlock& out);
};

}  // namespace picture
