#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "raster/pixel_allocator.h"

namespace picture {

// The file formats the saver shows, as their extensions name them (picture_file.h).
enum class FileKind { Jpeg, Gif, Bmp, Icon, Metafile, Png, WebP };

// What a picture file of a format can need, judged from its first bytes: more bytes to tell,
// a refusal (a damaged header, or a picture larger than kMaxPicturePixels), or the most bytes
// a picture of the size its header claims can occupy. For a GIF only the first image is shown:
// its bound covers what that image can need, and the rest of the file is left unread. For a
// bitmap, what follows its pixels (padding, a writer's own tag) is left unread as well, but a
// file larger than any bitmap within the pixel limit can be is refused.
struct ByteNeed {
    enum class Kind { More, Refuse, AtMost };
    Kind kind = Kind::More;
    std::int64_t bytes = 0;        // for AtMost
    bool readPrefixOnly = false;   // a larger file is read up to `bytes` instead of refused
    std::int64_t largestFile = 0;  // with readPrefixOnly: a larger file is refused (0: none)
};
ByteNeed pictureByteNeed(FileKind kind, std::span<const std::uint8_t> head);

// Set from another thread to end a read (and a JPEG decode) early; checked between pieces.
using CancelFlag = std::atomic<bool>;

// A picture file's bytes, held while it is decoded: on fresh huge pages, filled by the read
// without a zeroing pass.
using FileBytes = std::vector<std::uint8_t, raster::TransientAllocator<std::uint8_t>>;

struct PictureBytes {
    enum class Status { Read, Missing, Unreadable, Refused, Cancelled };
    Status status = Status::Missing;
    FileBytes bytes;
    platform::FileStamp stamp;  // of the file that was opened
};

// Reads a picture file of `kind`: first its header, whose claimed size is checked before the
// rest is read, then no more than a picture of that size can need; a larger file is refused
// unread (a GIF is read up to its first image's need). Only regular files, opened without
// blocking. A scrambled file (every byte complemented) comes back plain.
PictureBytes readPictureFile(const std::string& path, FileKind kind, bool scrambled = false,
                             const CancelFlag* cancel = nullptr);

}  // namespace picture
