#include "picture/picture_reader.h"

#include <algorithm>
#include <cstring>

#include "picture/bmp_file.h"
#include "picture/picture_decoder.h"

namespace picture {

namespace {

using Kind = ByteNeed::Kind;
using Bytes = std::span<const std::uint8_t>;

// Room for what compressed formats carry besides their pixels: colour profiles, EXIF and its
// thumbnail, XMP, a gain map.
constexpr std::int64_t kMetadataRoom = std::int64_t(16) << 20;
// The most a compressed pixel can take (16-bit RGBA stored without compression is 8 bytes,
// CMYK JPEG at the finest quality far less), with room for the formats' framing.
constexpr std::int64_t kCompressedBytesPerPixel = 10;
// A header that has not told the picture's size within this many bytes never will.
constexpr std::size_t kMaxHeaderBytes = std::size_t(20) << 20;
constexpr std::size_t kFirstPiece = std::size_t(64) << 10;
constexpr std::size_t kPiece = std::size_t(1) << 20;

ByteNeed more() { return {Kind::More}; }
ByteNeed refuse() { return {Kind::Refuse}; }
ByteNeed atMost(std::int64_t bytes, bool prefixOnly = false, std::int64_t largestFile = 0) {
    return {Kind::AtMost, std::min(bytes, kMaxPictureFileBytes), prefixOnly, largestFile};
}

// The largest bitmap file within the pixel limit: 32 bits a pixel, the largest header, a full
// colour table and a colour profile.
constexpr std::int64_t kLargestBmpFile = kMaxPicturePixels * 4 + kMetadataRoom;

std::uint32_t be16(Bytes d, std::size_t at) { return std::uint32_t(d[at] << 8 | d[at + 1]); }
std::uint32_t le16(Bytes d, std::size_t at) { return std::uint32_t(d[at] | d[at + 1] << 8); }
std::uint32_t be32(Bytes d, std::size_t at) { return be16(d, at) << 16 | be16(d, at + 2); }
std::uint32_t le32(Bytes d, std::size_t at) { return le16(d, at) | le16(d, at + 2) << 16; }
std::uint32_t le24(Bytes d, std::size_t at) { return le16(d, at) | std::uint32_t(d[at + 2]) << 16; }

bool startsWith(Bytes d, std::size_t at, const char* text) {
    const std::size_t n = std::strlen(text);
    return d.size() >= at + n && std::memcmp(d.data() + at, text, n) == 0;
}

// A compressed picture of width x height: refused beyond the pixel limit.
ByteNeed compressedNeed(std::int64_t width, std::int64_t height,
                        std::int64_t pixelLimit = kMaxPicturePixels) {
    // Each side within the limit first, so that the product cannot overflow.
    if (width <= 0 || height <= 0 || width > pixelLimit || height > pixelLimit ||
        width * height > pixelLimit)
        return refuse();
    return atMost(kMetadataRoom + width * height * kCompressedBytesPerPixel);
}

ByteNeed bmpNeed(Bytes head) {
    if (head.size() < 26)
        return more();
    if (head[0] != 'B' || head[1] != 'M')
        return refuse();
    // The claimed size first: readLayout does not tell it from a header cut short.
    const bool os2 = le32(head, 14) == 12;
    const std::int64_t claimedWidth =
        os2 ? std::int64_t(le16(head, 18)) : std::int64_t(std::int32_t(le32(head, 18)));
    const std::int64_t claimedHeight =
        os2 ? std::int64_t(le16(head, 20)) : std::int64_t(std::int32_t(le32(head, 22)));
    if (claimedWidth * (claimedHeight < 0 ? -claimedHeight : claimedHeight) > kMaxPicturePixels)
        return refuse();
    // Every header with its colour table fits in the first piece; a smaller file is whole.
    const auto layout = bmp::readLayout(head);
    if (!layout)
        return head.size() < kFirstPiece ? more() : refuse();
    const std::int64_t width = layout->width, height = layout->height;
    std::int64_t pixelBytes;
    if (layout->compression == bmp::kRle8 || layout->compression == bmp::kRle4) {
        // A run of one pixel takes two bytes, each row ends with two more.
        pixelBytes = 2 * width * height + 2 * height + 2;
    } else {
        pixelBytes = (width * layout->bitCount + 31) / 32 * 4 * height;
    }
    std::int64_t end = std::int64_t(layout->pixelOffset) + pixelBytes;
    // A version 5 header may place a colour profile after the pixels.
    if (layout->headerSize == 124 && head.size() >= 14 + 124)
        end = std::max(end, 14 + std::int64_t(le32(head, 14 + 112)) + le32(head, 14 + 116));
    // Whatever a writer left after that (padding, a tag of its own) is not read: the picture
    // needs none of it.
    return atMost(end + 4, true, kLargestBmpFile);
}

ByteNeed pngNeed(Bytes head) {
    if (head.size() < 24)
        return more();
    if (!startsWith(head, 0, "\x89PNG\r\n\x1a\n") || !startsWith(head, 12, "IHDR"))
        return refuse();
    return compressedNeed(be32(head, 16), be32(head, 20));
}

ByteNeed webpNeed(Bytes head) {
    if (head.size() < 30)
        return more();
    if (!startsWith(head, 0, "RIFF") || !startsWith(head, 8, "WEBP"))
        return refuse();
    if (startsWith(head, 12, "VP8X"))
        return compressedNeed(std::int64_t(le24(head, 24)) + 1, std::int64_t(le24(head, 27)) + 1);
    if (startsWith(head, 12, "VP8L")) {
        const std::uint32_t bits = le32(head, 21);
        return compressedNeed((bits & 0x3fff) + 1, (bits >> 14 & 0x3fff) + 1);
    }
    if (startsWith(head, 12, "VP8 "))
        return compressedNeed(le16(head, 26) & 0x3fff, le16(head, 28) & 0x3fff);
    return refuse();
}

// Walks the markers up to the frame header. The decoder may reduce a picture by 8 each way,
// so the pixel limit applies to that size here and to the chosen size when decoding.
ByteNeed jpegNeed(Bytes head) {
    if (head.size() < 2)
        return more();
    if (head[0] != 0xff || head[1] != 0xd8)
        return refuse();
    std::size_t at = 2;
    for (;;) {
        while (at < head.size() && head[at] == 0xff && at + 1 < head.size() && head[at + 1] == 0xff)
            ++at;  // fill bytes
        if (at + 4 > head.size())
            return more();
        if (head[at] != 0xff)
            return refuse();
        const std::uint8_t marker = head[at + 1];
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2;
            continue;
        }
        if (marker == 0xd8 || marker == 0xd9 || marker == 0xda)
            return refuse();  // pixel data or the end before any frame header
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
                           marker != 0xcc;
        if (frame) {
            if (at + 9 > head.size())
                return more();
            const std::int64_t height = be16(head, at + 5), width = be16(head, at + 7);
            const std::int64_t reduced = ((width + 7) / 8) * ((height + 7) / 8);
            if (width == 0 || height == 0 || reduced > kMaxPicturePixels)
                return refuse();
            return atMost(kMetadataRoom + width * height * kCompressedBytesPerPixel);
        }
        at += 2 + be16(head, at + 2);
    }
}

// Up to the first image: the header, the global colour table, extension blocks, the image
// descriptor and its LZW data, in blocks of 255 bytes. A code never takes more than 12 bits and
// gives at least one pixel; an encoder that clears the table after every pixel spends two codes
// of at most 9 bits on it. Three bytes a pixel cover both.
ByteNeed gifNeed(Bytes head) {
    if (head.size() < 13)
        return more();
    if (!startsWith(head, 0, "GIF87a") && !startsWith(head, 0, "GIF89a"))
        return refuse();
    const std::int64_t screen = std::int64_t(le16(head, 6)) * le16(head, 8);
    if (screen > kMaxPicturePixels)
        return refuse();
    std::size_t at = 13;
    if (head[10] & 0x80)
        at += 3u << ((head[10] & 7) + 1);
    for (;;) {
        if (at >= head.size())
            return more();
        if (head[at] == 0x21) {  // an extension: label, then sub-blocks up to an empty one
            at += 2;
            for (;;) {
                if (at >= head.size())
                    return more();
                const std::uint8_t length = head[at];
                at += 1 + length;
                if (length == 0)
                    break;
            }
            continue;
        }
        if (head[at] != 0x2c)
            return refuse();
        if (at + 10 > head.size())
            return more();
        const std::int64_t width = le16(head, at + 5), height = le16(head, at + 7);
        if (width == 0 || height == 0 || width * height > kMaxPicturePixels)
            return refuse();
        std::int64_t end = std::int64_t(at) + 10;
        if (head[at + 9] & 0x80)
            end += 3 << ((head[at + 9] & 7) + 1);
        const std::int64_t lzw = width * height * 3;
        return atMost(end + 1 + lzw + lzw / 255 + 2 + 4096, true);
    }
}

// The directory gives every image's place and size.
ByteNeed iconNeed(Bytes head) {
    if (head.size() < 6)
        return more();
    const std::size_t count = le16(head, 4);
    if (head.size() < 6 + 16 * count)
        return more();
    std::int64_t end = 6 + 16 * std::int64_t(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        end = std::max(end, std::int64_t(le32(head, entry + 12)) + le32(head, entry + 8));
    }
    return atMost(end + 4);
}

}  // namespace

ByteNeed pictureByteNeed(FileKind kind, Bytes head) {
    switch (kind) {
        case FileKind::Jpeg:
            return jpegNeed(head);
        case FileKind::Gif:
            return gifNeed(head);
        case FileKind::Bmp:
            return bmpNeed(head);
        case FileKind::Icon:
            return iconNeed(head);
        case FileKind::Png:
            return pngNeed(head);
        case FileKind::WebP:
            return webpNeed(head);
        case FileKind::Metafile:
            break;
    }
    return atMost(kMaxPictureFileBytes);
}

PictureBytes readPictureFile(const std::string& path, FileKind kind, bool scrambled,
                             const CancelFlag* cancel) {
    using Status = PictureBytes::Status;
    PictureBytes result;
    platform::RegularFileReader file(path);
    switch (file.status()) {
        case platform::BoundedFileContents::Status::Read:
            break;
        case platform::BoundedFileContents::Status::Missing:
            result.status = Status::Missing;
            return result;
        default:
            result.status = Status::Unreadable;
            return result;
    }
    result.stamp = file.stamp();
    const std::int64_t size = file.size();
    FileBytes& bytes = result.bytes;
    const auto fail = [&result](Status status) {
        result.bytes = FileBytes();
        result.status = status;
        return std::move(result);
    };
    // Appends up to `count` bytes, plain; false on a failed read.
    bool ended = false;
    const auto readPiece = [&](std::size_t count) {
        const std::size_t start = bytes.size();
        bytes.resize(start + count);
        const std::int64_t n = file.readSome(bytes.data() + start, count);
        bytes.resize(start + std::size_t(std::max<std::int64_t>(n, 0)));
        if (n < 0)
            return false;
        ended = n == 0;
        if (scrambled) {
            for (std::size_t i = start; i < bytes.size(); ++i) bytes[i] = std::uint8_t(~bytes[i]);
        }
        return true;
    };
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };

    // The header, in growing pieces until it tells the picture's size.
    std::int64_t limit = size;
    bool prefixOnly = false;
    for (std::size_t want = kFirstPiece;; want = std::min(want * 2, kMaxHeaderBytes)) {
        while (!ended && bytes.size() < want && std::int64_t(bytes.size()) < size) {
            if (cancelled())
                return fail(Status::Cancelled);
            if (!readPiece(want - bytes.size()))
                return fail(Status::Unreadable);
        }
        const ByteNeed need = pictureByteNeed(kind, bytes);
        if (need.kind == Kind::Refuse)
            return fail(Status::Refused);
        if (need.kind == Kind::AtMost) {
            if (size > need.bytes &&
                (!need.readPrefixOnly || (need.largestFile > 0 && size > need.largestFile))) {
                return fail(Status::Refused);
            }
            limit = std::min(size, need.bytes);
            prefixOnly = need.readPrefixOnly;
            break;
        }
        // A header cut short is the decoder's to refuse.
        if (ended || std::int64_t(bytes.size()) >= size)
            break;
        if (bytes.size() >= kMaxHeaderBytes)
            return fail(Status::Refused);
    }
    if (limit > kMaxPictureFileBytes)
        return fail(Status::Refused);

    // The rest, up to the need; one byte past it tells a file that grew meanwhile.
    const std::int64_t stop = limit + 1;
    bytes.reserve(std::size_t(std::max<std::int64_t>(stop, std::int64_t(bytes.size()))));
    while (!ended && std::int64_t(bytes.size()) < stop) {
        if (cancelled())
            return fail(Status::Cancelled);
        const std::size_t count = std::min<std::int64_t>(kPiece, stop - std::int64_t(bytes.size()));
        if (!readPiece(count))
            return fail(Status::Unreadable);
    }
    if (std::int64_t(bytes.size()) > limit) {
        if (limit < size && prefixOnly) {
            bytes.resize(std::size_t(limit));
        } else {
            return fail(Status::Refused);
        }
    }
    result.status = Status::Read;
    return result;
}

}  // namespace picture
