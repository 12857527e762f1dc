// Any bytes as a GIF file: the completeness check and Qt's decoding of the first image behind
// it must neither crash nor read outside the input, and a decoded picture must have passed the
// check.
#include <cstdint>
#include <cstdlib>

#include "picture/gif_file.h"
#include "picture/qt/qt_picture_decoder.h"
#include "touch_pixels.h"

namespace {

// Decoding is capped at 65,536 pixels of logical screen and of first frame (Qt paints every
// frame onto a picture of the screen's size), so that a run reaches thousands of inputs a
// second: a 70-byte file may claim a screen of 65,401 x 1,279 and take seconds. Larger pictures
// take the same paths, only longer.
bool tooLarge(std::span<const std::uint8_t> file) {
    constexpr std::int64_t kMaxPixels = std::int64_t(1) << 16;
    if (file.size() < 10)
        return false;
    const std::int64_t width = file[6] | file[7] << 8, height = file[8] | file[9] << 8;
    const auto frame = picture::gif::firstFrameRect(file);
    return width * height > kMaxPixels ||
           (frame && std::int64_t(frame->width) * frame->height > kMaxPixels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace picture;
    const std::span<const std::uint8_t> file(data, size);
    const bool complete = gif::firstImageComplete(file);
    if (tooLarge(file))
        return 0;

    PixelBlock block;
    if (QtPictureDecoder::decodeBytes(PictureFormat::Gif, file, block)) {
        if (!complete || block.isEmpty())
            std::abort();
        touchEveryPixel(block);
    }
    return 0;
}
