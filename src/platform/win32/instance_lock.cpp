#include "platform/instance_lock.h"

#include <windows.h>

#include <utility>

namespace platform {

// The named mutex of the session: a second copy of the saver finds it taken. Windows drops it
// when the holding process ends.

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : m_mutex(std::exchange(other.m_mutex, nullptr)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (m_mutex)
            ::CloseHandle(m_mutex);
        m_mutex = std::exchange(other.m_mutex, nullptr);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (m_mutex)
        ::CloseHandle(m_mutex);
}

std::string InstanceLock::fallbackFolder(const std::string&) {
    return {};
}

std::string InstanceLock::defaultFolder(const std::string&) {
    return {};
}

// `folder` has no meaning here: the mutex lives in the session's namespace.
InstanceLock::Result InstanceLock::acquire(const std::string& name, const std::string&) {
    if (m_mutex)
        return Result::Acquired;
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name.c_str());
    if (!mutex)
        return Result::Unavailable;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return Result::HeldElsewhere;
    }
    m_mutex = mutex;
    return Result::Acquired;
}

}  // namespace platform
