/*
 * Reads an icon or cursor directory and reports, per entry, the bits per pixel that the image data
 * itself declares. A PNG image's depth comes from its IHDR chunk; any other image whose first
 * 32-bit field is at least 16 is read as a bitmap info header. The directory's own bit count stays
 * where neither reading applies.
 */
#include "picture/icon_file.h"

#include <cstring>

namespace picture::ico {

namespace {

// Returned as 32 bits so that u32 can shift it left by 16.
std::uint32_t u16(std::span<const std::uint8_t> d, std::size_t at) {
    return std::uint32_t(d[at] | d[at + 1] << 8);
}

std::uint32_t u32(std::span<const std::uint8_t> d, std::size_t at) {
    return u16(d, at) | u16(d, at + 2) << 16;
}

// Bits per pixel of a PNG image from its IHDR chunk: depth times the colour type's channels.
int pngBits(std::span<const std::uint8_t> image) {
    // IHDR bit depth sits at byte 24 and colour type at 25, after the signature, chunk length and
    // type, width and height; RGBA at depth 8 gives 32.
    if (image.size() < 26)
        return 0;
    const int depth = image[24];
    switch (image[25]) {
        case 0:  // grey
        case 3:  // palette
            return depth;
        case 2:  // RGB
            return 3 * depth;
        case 4:  // grey and alpha
            return 2 * depth;
        case 6:  // RGBA
            return 4 * depth;
        default:
            return 0;
    }
}

}  // namespace

std::vector<int> imageBitDepths(std::span<const std::uint8_t> file) {
    constexpr std::size_t kDirectoryEntry = 16;
    // The first word must be 0 and the second 1 (icon) or 2 (cursor).
    if (file.size() < 6 || u16(file, 0) != 0 || (u16(file, 2) != 1 && u16(file, 2) != 2))
        return {};
    const std::size_t count = u16(file, 4);
    if (file.size() < 6 + count * kDirectoryEntry)
        return {};
    std::vector<int> bits(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + i * kDirectoryEntry;
        bits[i] = int(u16(file, entry + 6));
        const std::uint64_t offset = u32(file, entry + 12);
        if (offset >= file.size())
            continue;
        const auto image = file.subspan(std::size_t(offset));
        static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        if (image.size() >= 8 && std::memcmp(image.data(), kPng, 8) == 0) {
            // An unknown colour type gives 0 and keeps the directory's value.
            if (const int png = pngBits(image))
                bits[i] = png;
        } else if (image.size() >= 16 && u32(image, 0) >= 16) {
            bits[i] = int(u16(image, 14));
        }
    }
    return bits;
}

}  // namespace picture::ico
