#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace picture {

// A decoded picture as the platform hands it over: `height` rows of `width` 32-bit words
// 0xAARRGGBB (native order, alpha not premultiplied), row 0 at the top, rows `stride` bytes
// apart. `storage` keeps the words alive, so a decoder can lend its own buffer without a copy.
struct PixelBlock {
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    const std::uint32_t* pixels = nullptr;
    std::shared_ptr<const void> storage;

    bool isEmpty() const { return width <= 0 || height <= 0 || !pixels; }
    const std::uint32_t* row(int y) const {
        return reinterpret_cast<const std::uint32_t*>(
            reinterpret_cast<const std::uint8_t*>(pixels) + std::ptrdiff_t(y) * stride);
    }
};

// The picture formats the platform decodes (JPEG is not among them: the loader decodes it
// itself).
enum class PictureFormat {
    Gif,   // the first image, its transparent colour with alpha 0
    Bmp,   // every Windows and OS/2 variant; alpha carries no meaning
    Icon,  // the largest image of the file, with its mask as alpha
    Png,
    WebP,
};

// Decodes picture files from their bytes in memory. Every call either fills `out` with a
// picture of at least 1 x 1 pixel and returns true, or returns false (truncated or corrupt
// file) and leaves `out` empty. A file is read as the format it is asked for, never guessed
// from its content, and is never shown with pixels the file did not define. Calls may come
// from any thread.
class PictureDecoder {
public:
    virtual bool decodePicture(PictureFormat format, std::span<const std::uint8_t> file,
                               PixelBlock& out) = 0;
    // A Windows metafile or enhanced metafile (told apart by its content, as Windows does)
    // played at its own size on a picture filled with `background` (0x00BBGGRR); every pixel
    // comes back opaque.
    virtual bool decodeMetafile(std::span<const std::uint8_t> file, std::uint32_t background,
                                PixelBlock& out) = 0;

protected:
    ~PictureDecoder() = default;
};

// The most pixels a decoded picture may have (about 134 million, 512 MB as 32-bit words):
// larger claims in a file are refused before anything is allocated.
constexpr std::int64_t kMaxPicturePixels = std::int64_t(1) << 27;

// Larger picture files are refused unread: no picture within kMaxPicturePixels needs more.
constexpr std::int64_t kMaxPictureFileBytes = std::int64_t(1) << 30;

}  // namespace picture
