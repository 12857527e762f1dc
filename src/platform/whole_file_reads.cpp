/*
 * Reads a whole regular file through RegularFileReader's chunked readSome, capped at a byte limit.
 * readRegularFile checks the size reported at open first, then reads until end of file, taking at
 * most one byte beyond the limit. readWholeFile maps those results onto FileContents and keeps
 * only the read and missing outcomes distinct.
 */
#include <algorithm>

#include "platform/file_system.h"

// Whole-file reads on top of RegularFileReader, the same on every system.

namespace platform {

// Grows `out` by `count`, reads into the new tail, and trims back to what arrived; at end of file
// (0) or on error (-1) nothing is added. Example: size 10, count 4096, 100 bytes read gives size
// 110.
std::int64_t RegularFileReader::readInto(std::string& out, std::size_t count) {
    const std::size_t start = out.size();
    out.resize(start + count);
    const std::int64_t n = readSome(out.data() + start, count);
    out.resize(start + std::size_t(std::max<std::int64_t>(n, 0)));
    return n;
}

BoundedFileContents readRegularFile(const std::string& path, std::size_t maxBytes) {
    using Status = BoundedFileContents::Status;
    BoundedFileContents result;
    RegularFileReader file(path);
    result.status = file.status();
    if (result.status != Status::Read)
        return result;
    result.stamp = file.stamp();
    result.size = file.size();
    // A size above the limit at open ends the call without reading anything.
    if (std::uint64_t(file.size()) > maxBytes) {
        result.status = Status::TooLarge;
        return result;
    }
    // Read at most one byte past the limit: a file that grew meanwhile is still too large.
    result.bytes.reserve(std::size_t(file.size()) + 1);
    for (;;) {
        // Each read asks for the reserved room left, or at least 4096, but never takes the total
        // past maxBytes + 1. Example: maxBytes 100 on an empty buffer gives min(101, 4096) = 101.
        const std::size_t room = std::min(maxBytes + 1 - result.bytes.size(),
                                          std::max<std::size_t>(result.bytes.capacity() -
                                                                    result.bytes.size(), 4096));
        const std::int64_t n = file.readInto(result.bytes, room);
        // Zero means end of file.
        if (n == 0)
            break;
        if (n < 0) {
            result.bytes.clear();
            result.status = Status::Unreadable;
            return result;
        }
        if (result.bytes.size() > maxBytes) {
            result.bytes.clear();
            result.status = Status::TooLarge;
            return result;
        }
    }
    // The size comes from the bytes actually read, not from the open, because the file may have
    // shrunk meanwhile.
    result.size = std::int64_t(result.bytes.size());
    result.status = Status::Read;
    return result;
}

FileContents readWholeFile(const std::string& path, std::int64_t maxBytes) {
    // A negative limit counts as zero, so only an empty file reads successfully.
    BoundedFileContents read = readRegularFile(path, std::size_t(std::max<std::int64_t>(maxBytes, 0)));
    FileContents result;
    switch (read.status) {
        case BoundedFileContents::Status::Read:
            result.status = FileContents::Status::Read;
            result.bytes = std::move(read.bytes);
            result.stamp = read.stamp;
            break;
        case BoundedFileContents::Status::Missing:
            result.status = FileContents::Status::Missing;
            break;
        // Every other status, TooLarge and NotRegular among them, becomes Unreadable.
        default:
            result.status = FileContents::Status::Unreadable;
            break;
    }
    return result;
}

}  // namespace platform
