/*
 * Takes a per-user exclusive flock on a file named after the lock, inside a folder that must be
 * private to the user. acquire picks the folder (the given one, the runtime folder, or the /tmp
 * fallback made with mode 0700) and checks it with openPrivateFolder. lockIn then opens or creates
 * the lock file through that folder's descriptor and tries the lock without waiting. The folder
 * descriptor is closed afterwards; only the lock file's descriptor stays in m_fd, until
 * destruction or a move closes or passes it on.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

// The folder opened without following a link, or -1 when it is missing, not a folder, owned by
// another user, or writable by others.
int openPrivateFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

InstanceLock::Result lockIn(int folder, const std::string& name, int& lockFd) {
    const std::string file = name + ".lock";
    // Opening through the checked folder's descriptor keeps the file inside that folder even if
    // its path changes afterwards, and O_NOFOLLOW makes a link left in the file's place fail to
    // open.
    const int fd = ::openat(folder, file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return InstanceLock::Result::Unavailable;
    struct stat st {};
    // A file that already exists but belongs to another user is refused even though it opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return InstanceLock::Result::Unavailable;
    }
    // LOCK_NB makes a lock held by another process fail at once with EWOULDBLOCK instead of
    // waiting for it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? InstanceLock::Result::HeldElsewhere
                                    : InstanceLock::Result::Unavailable;
    }
    lockFd = fd;
    return InstanceLock::Result::Acquired;
}

}  // namespace

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string InstanceLock::fallbackFolder(const std::string& name) {
    return "/tmp/" + name + "-" + std::to_string(::geteuid());
}

std::string InstanceLock::defaultFolder(const std::string& name) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return runtime;
    return fallbackFolder(name);
}

InstanceLock::Result InstanceLock::acquire(const std::string& name, const std::string& folder) {
    // A second call while the lock is held reports Acquired without opening anything again.
    if (m_fd >= 0)
        return Result::Acquired;
    int dir = -1;
    if (!folder.empty()) {
        dir = openPrivateFolder(folder);
    } else {
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
            dir = openPrivateFolder(runtime);
        // Also reached when the runtime folder is set but fails the checks.
        if (dir < 0) {
            const std::string fallback = fallbackFolder(name);
            ::mkdir(fallback.c_str(), 0700);  // refused below when someone else made it
            dir = openPrivateFolder(fallback);
        }
    }
    if (dir < 0)
        return Result::Unavailable;
    // lockIn writes m_fd only on success, so a failed attempt leaves it at -1 and a later call may
    // try again.
    const Result result = lockIn(dir, name, m_fd);
    ::close(dir);
    return result;
}

}  // namespace platform
