#pragma once

#include <string>

namespace platform {

// A per-user lock named like the saver's mutex. The kernel drops it when the process ends, so a
// crashed copy never blocks the next start. The lock file lives in the user's private runtime
// folder ($XDG_RUNTIME_DIR), or in /tmp with the user id in its name, opened without following
// links.
class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    ~InstanceLock();

    // Takes the lock `name`; false when another process holds it or it cannot be taken.
    // `folder` overrides the runtime folder (tests).
    bool acquire(const std::string& name, const std::string& folder = {});
    bool held() const { return m_fd >= 0; }

    // The file that stands for the lock `name`.
    static std::string lockPath(const std::string& name, const std::string& folder = {});

private:
    int m_fd = -1;
};

}  // namespace platform
