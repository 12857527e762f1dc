// Any bytes as a BMP file: the layout check, the run-length expansion and Qt's decoding behind
// them must neither crash nor read outside the input, and must agree with each other.
#include <cstdint>
#include <cstdlib>

#include "picture/bmp_file.h"
#include "picture/qt/qt_picture_decoder.h"
#include "touch_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace picture;
    const std::span<const std::uint8_t> file(data, size);
    const bool fits = bmp::pixelDataFits(file);
    const auto layout = bmp::readLayout(file);
    if (fits && !layout)
        std::abort();
    // Expansion and decoding are capped at 65,536 pixels (a 256 x 256 picture), so that a run
    // reaches thousands of inputs a second: larger pictures take the same paths, only longer.
    if (layout && std::int64_t(layout->width) * layout->height > (std::int64_t(1) << 16))
        return 0;

    if (const auto expanded = bmp::expandRunLength(file)) {
        // What the expansion writes is a plain BMP of the same size that fits by construction.
        const auto plain = bmp::readLayout(*expanded);
        if (!fits || !plain || plain->width != layout->width || plain->height != layout->height ||
            !bmp::pixelDataFits(*expanded)) {
            std::abort();
        }
    }

    PixelBlock block;
    if (QtPictureDecoder::decodeBytes(PictureFormat::Bmp, file, block)) {
        if (!fits || block.isEmpty())
            std::abort();
        touchEveryPixel(block);
    }
    return 0;
}
