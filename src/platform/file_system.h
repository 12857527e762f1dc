#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// File services as the saver needs them. Links are followed: a link to a file is a file.

// True only for an existing regular file (never for a folder).
bool fileExists(const std::string& path);
bool folderExists(const std::string& path);

struct FolderEntry {
    std::string name;
    bool isFile = false;  // a regular file (after following links); folders and others false
};

// Every entry of `folder` except "." and "..", in the order the file system returns them.
// Hidden entries are included. Empty when the folder cannot be read.
std::vector<FolderEntry> listFolder(const std::string& folder);

// Identity and version of a file, to notice that it changed on disk.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
FileStamp fileStamp(const std::string& path);

struct FileContents {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Missing;
    std::string bytes;
    FileStamp stamp;  // of the file that was read
};

// The largest text file the saver reads whole (settings file, shortcuts, registry store):
// 16 MiB. A settings file with thousands of entries, captions and effect lists stays around
// a megabyte, and reading and parsing 16 MiB takes a fraction of a second; a larger file is
// damaged or not a text file at all (a 200 GB sparse file would exhaust memory).
constexpr std::int64_t kMaxTextFileBytes = std::int64_t(16) << 20;

// Reads a whole regular file of at most `maxBytes` bytes. A missing file (or missing folder
// on the way) is Missing; a folder, a device, a pipe, a larger file, or a file that cannot be
// opened or read is Unreadable. The type is checked before anything is read, on the
// descriptor that is then read, so a special file never blocks the caller, even one that
// replaces a regular file in the meantime.
FileContents readWholeFile(const std::string& path, std::int64_t maxBytes = kMaxTextFileBytes);

// A regular file read whole only when it is no larger than a limit. The type is checked before
// the file is opened, and it is opened without blocking, so a pipe or device is never waited
// on or read.
struct BoundedFileContents {
    enum class Status { Read, Missing, NotRegular, TooLarge, Unreadable };
    Status status = Status::Missing;
    std::string bytes;  // only when Read
    std::int64_t size = 0;  // the file's size when it is a regular file
    FileStamp stamp;        // of the file that was opened
};
BoundedFileContents readRegularFile(const std::string& path, std::size_t maxBytes);

// A regular file opened for reading in pieces, checked and opened as readRegularFile does (a
// pipe or device is never waited on or read). status() is Read when the file is open.
class RegularFileReader {
public:
    explicit RegularFileReader(const std::string& path);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    BoundedFileContents::Status status() const { return m_status; }
    std::int64_t size() const { return m_stamp.size; }
    const FileStamp& stamp() const { return m_stamp; }
    // Reads at most `count` bytes into `into`: the number read, 0 at the end of the file, -1
    // when the read fails.
    std::int64_t readSome(void* into, std::size_t count);
    // Appends at most `count` bytes to `out`, as readSome.
    std::int64_t readInto(std::string& out, std::size_t count);

private:
#ifdef _WIN32
    void* m_handle = nullptr;  // the open file's handle
#else
    int m_fd = -1;
#endif
    BoundedFileContents::Status m_status = BoundedFileContents::Status::Missing;
    FileStamp m_stamp;
};

// Replaces the file at `path` by `contents` in one step: the bytes go to a new file in the
// same folder, which is flushed to disk and renamed over the old one. On any failure the old
// file stays as it was and no new file is left behind. A link is followed, so the file it
// points to is replaced and the link stays; the file keeps its permission bits. A link that
// belongs to another user than this one or root is not followed: the write is refused and
// both files stay as they were.
bool replaceFile(const std::string& path, std::string_view contents);

}  // namespace platform
