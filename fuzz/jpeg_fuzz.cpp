// Any bytes as a .jpg file through the saver's JPEG path (libjpeg-turbo, EXIF orientation, DCT
// scaling): it decodes whole or raises PictureError, and never reads or writes outside.
// Pictures whose frame header claims more than a few megapixels are decoded at 1/8, so that a
// run stays at thousands of inputs a second.
#include <cstdint>
#include <cstdlib>

#include "fuzz_file.h"
#include "picture/jpeg/jpeg_decoder.h"
#include "picture/picture_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = writeFuzzFile("input.jpg", data, size);
    const picture::JpegScaleGoal goal = [](raster::Size upright) {
        return std::int64_t(upright.width) * upright.height > (std::int64_t(1) << 22)
                   ? raster::Size{1, 1}
                   : raster::Size{};
    };
    raster::Bitmap bitmap;
    try {
        const picture::JpegDecodeResult result = picture::decodeJpegFile(path, goal, bitmap);
        if (bitmap.width() <= 0 || bitmap.height() <= 0 || result.scaleDenominator < 1)
            std::abort();
        std::uint32_t sum = 0;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                sum += bitmap.pixelColor(x, y);
        volatile std::uint32_t sink = sum;
        (void)sink;
    } catch (const picture::PictureError&) {
        if (bitmap.width() != 0)
            std::abort();  // a failed decode leaves the bitmap as it was
    }
    return 0;
}
