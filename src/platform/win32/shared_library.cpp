#include "platform/shared_library.h"

#include <windows.h>

#include <utility>

#include "platform/environment.h"
#include "platform/win32/wide_text.h"

namespace platform {

// LOAD_WITH_ALTERED_SEARCH_PATH: a library given by full path finds its own dependencies
// beside it, not beside the program or in the working folder.
SharedLibrary::SharedLibrary(const std::string& path)
    : m_handle(path.empty() ? nullptr
                            : ::LoadLibraryExW(win32::widen(path).c_str(), nullptr,
                                               path.find_first_of("\\/") == std::string::npos
                                                   ? 0
                                                   : LOAD_WITH_ALTERED_SEARCH_PATH)) {}

SharedLibrary SharedLibrary::ofProgram(const std::string& fileName) {
    const std::string& folder = processEnvironment().programLibraryFolder;
    // Only a full path: a drive-letter path or a UNC path.
    const bool absolute = (folder.size() > 2 && folder[1] == ':') || folder.starts_with("\\\\");
    if (!absolute)
        return {};
    return SharedLibrary(folder + fileName);
}

SharedLibrary::~SharedLibrary() {
    if (m_handle)
        ::FreeLibrary(HMODULE(m_handle));
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        if (m_handle)
            ::FreeLibrary(HMODULE(m_handle));
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

void* SharedLibrary::symbol(const char* name) const {
    return m_handle ? reinterpret_cast<void*>(::GetProcAddress(HMODULE(m_handle), name))
                    : nullptr;
}

}  // namespace platform
