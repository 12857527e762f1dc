#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/paths.h"

namespace platform {
namespace {

std::int64_t nanoseconds(const timespec& t) {
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

FileStamp stampOf(const struct stat& st) {
    return {true,
            std::uint64_t(st.st_dev),
            std::uint64_t(st.st_ino),
            std::int64_t(st.st_size),
            nanoseconds(st.st_mtim),
            nanoseconds(st.st_ctim)};
}

// Closes a descriptor on every path out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// The file a write to `path` must replace: the end of its chain of links, else the path
// itself. A link that belongs to someone else than this user or root is not followed (nothing
// comes back): in a folder that others can write, a planted link would otherwise turn the
// write onto any file this user may write.
std::optional<std::string> replacementTarget(const std::string& path) {
    std::string current = path;
    const uid_t self = ::geteuid();
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        if (st.st_uid != self && st.st_uid != 0)
            return std::nullopt;
        std::string target(std::size_t(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || std::size_t(n) >= target.size())
            return std::nullopt;
        target.resize(std::size_t(n));
        current = target.front() == '/' ? target
                                        : std::string(nativeFolderPart(current)) + target;
    }
    return std::nullopt;  // a loop of links
}

}  // namespace

bool fileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folderExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<FolderEntry> listFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return entries;
    const std::string prefix = withFinalSeparator(folder);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            isFile = fileExists(prefix + std::string(name));
        }
        entries.push_back({std::string(name), isFile});
    }
    ::closedir(dir);
    return entries;
}

FileStamp fileStamp(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return {};
    return stampOf(st);
}

RegularFileReader::RegularFileReader(const std::string& path) {
    using Status = BoundedFileContents::Status;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        m_status = (path.empty() || errno == ENOENT || errno == ENOTDIR) ? Status::Missing
                                                                         : Status::Unreadable;
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        m_status = Status::NotRegular;
        return;
    }
    // The file may have been swapped for a pipe since: O_NONBLOCK keeps open and read from
    // waiting, and the type is checked again on the opened file.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        m_status = errno == ENOENT ? Status::Missing : Status::Unreadable;
        return;
    }
    if (::fstat(fd.get(), &st) != 0) {
        m_status = Status::Unreadable;
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        m_status = Status::NotRegular;
        return;
    }
    m_stamp = stampOf(st);
    m_fd = fd.release();
    m_status = Status::Read;
}

RegularFileReader::~RegularFileReader() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::int64_t RegularFileReader::readSome(void* into, std::size_t count) {
    if (m_fd < 0)
        return -1;
    for (;;) {
        const ssize_t n = ::read(m_fd, into, count);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

bool replaceFile(const std::string& path, std::string_view contents) {
    const std::optional<std::string> followed = replacementTarget(path);
    if (!followed)
        return false;
    const std::string& target = *followed;
    const std::string folder(nativeFolderPart(target));
    const std::string name(fileNamePart(target));
    if (name.empty())
        return false;

    // A name no other writer uses: this process, a per-process counter, and O_EXCL.
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "." + name + "." + std::to_string(::getpid()) + "." +
                    std::to_string(counter++) + ".new";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    Descriptor file(fd);

    struct stat old {};
    bool ok = writeAll(file.get(), contents);
    if (ok && ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ok = ::fchmod(file.get(), old.st_mode & 07777) == 0;
    }
    ok = ok && ::fsync(file.get()) == 0;
    ok = ::close(file.release()) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here no longer affects the file's content.
    Descriptor dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
    return true;
}

}  // namespace platform
