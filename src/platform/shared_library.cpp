#include "platform/shared_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>

#include <utility>

namespace platform {

SharedLibrary::SharedLibrary(const std::string& path)
    : m_handle(path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

SharedLibrary SharedLibrary::searched(const std::string& fileName) {
    SharedLibrary library(fileName);
    if (library.loaded() || fileName.find('/') != std::string::npos) return library;
    std::array<char, 4096> exe{};
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) return library;
    std::string folder(exe.data(), std::size_t(n));
    folder.erase(folder.find_last_of('/') + 1);
    return SharedLibrary(folder + "../lib/" + fileName);
}

SharedLibrary::~SharedLibrary() {
    if (m_handle)
        dlclose(m_handle);
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        if (m_handle)
            dlclose(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

void* SharedLibrary::symbol(const char* name) const {
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

}  // namespace platform
