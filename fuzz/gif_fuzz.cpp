// Any bytes as a GIF file: the completeness check and Qt's decoding of the first image behind
// it must neither crash nor read outside the input, and a decoded picture must have passed the
// check.
#include <cstdint>
#include <cstdlib>

#include "picture/gif_file.h"
#include "picture/qt/qt_picture_decoder.h"
#include "touch_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace picture;
    const std::span<const std::uint8_t> file(data, size);
    const bool complete = gif::firstImageComplete(file);

    PixelBlock block;
    if (QtPictureDecoder::decodeBytes(PictureFormat::Gif, file, block)) {
        if (!complete || block.isEmpty())
            std::abort();
        touchEveryPixel(block);
    }
    return 0;
}
