#pragma once

#include <string>

namespace platform {

// A per-user lock named like the saver's mutex. The kernel drops it when the process ends, so a
// crashed copy never blocks the next start.
//
// The lock file lives in a private folder of the user: the runtime folder ($XDG_RUNTIME_DIR),
// or, when that is unset or unusable, a folder of the user's own in /tmp with the user id in its
// name, made on first use. A folder is used only when it is a real folder (not a link) owned by
// the user that no one else may write to, so another local user can neither take the lock
// first nor plant a file or link in its place.
class InstanceLock {
public:
    enum class Result {
        Acquired,       // this process holds the lock
        HeldElsewhere,  // another process of this user holds it
        Unavailable,    // no lock can be made here (no usable folder or file)
    };

    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    ~InstanceLock();

    // Takes the lock `name`. `folder` replaces the user's private folder (tests); it must pass
    // the same checks.
    Result acquire(const std::string& name, const std::string& folder = {});
#ifdef _WIN32
    bool held() const { return m_mutex != nullptr; }
#else
    bool held() const { return m_fd >= 0; }
#endif

    // The folder the lock file goes in when no folder is given: the runtime folder when it is
    // set, else the private folder in /tmp.
    static std::string defaultFolder(const std::string& name);
    // The private folder in /tmp, used when the runtime folder is unset or unusable.
    static std::string fallbackFolder(const std::string& name);

private:
#ifdef _WIN32
    void* m_mutex = nullptr;  // the named mutex's handle
#else
    int m_fd = -1;
#endif
};

}  // namespace platform
