/*
 * Wraps a dlopen handle so that exactly one owner closes it. The constructor opens the library,
 * moves hand the handle over and null the source, and the destructor or a move assignment closes
 * what was held. A default or failed object holds null, and looking up a symbol on it gives null.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

#include <utility>

#include "platform/environment.h"

namespace platform {

SharedLibrary::SharedLibrary(const std::string& path)
    : m_handle(path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

// An empty or relative folder gives an unloaded library instead of letting dlopen search. The name
// is appended to the folder as is, so the folder has to end in '/'.
SharedLibrary SharedLibrary::ofProgram(const std::string& fileName) {
    const std::string& folder = processEnvironment().programLibraryFolder;
    if (folder.empty() || folder.front() != '/')
        return {};
    return SharedLibrary(folder + fileName);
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
