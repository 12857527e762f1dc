// Any bytes as an APP1 Exif segment: the orientation is always 1..8, and turning a small
// picture by it keeps every pixel.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "picture/jpeg/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int orientation = picture::exifOrientation(std::span<const std::uint8_t>(data, size));
    if (orientation < 1 || orientation > 8)
        std::abort();
    raster::Bitmap stored;
    // A 5 x 3 picture is not square, so a turn that swaps the sides shows in the size check.
    stored.resize(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            stored.setPixelColor(x, y, raster::ColorRef(y * 16 + x));
    raster::Bitmap upright;
    picture::orientBitmap(stored, orientation, upright);
    const raster::Size turned = picture::orientedSize({5, 3}, orientation);
    if (upright.width() != turned.width || upright.height() != turned.height)
        std::abort();
    // Turning or mirroring only moves pixels, so the sums of the colours before and after must
    // match.
    std::uint32_t before = 0, after = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            before += stored.pixelColor(x, y);
    for (int y = 0; y < upright.height(); ++y)
        for (int x = 0; x < upright.width(); ++x)
            after += upright.pixelColor(x, y);
    if (before != after)
        std::abort();
    return 0;
}
