#pragma once

#include <string>

namespace platform {

// A shared object loaded at run time and released when this goes (the stand-in for a library
// loaded by file name and released after use). Symbols resolve at load, so a library with
// missing dependencies is refused then and not half way through a call.
class SharedLibrary {
public:
    SharedLibrary() = default;
    // Loads the file at `path`; a name without '/' goes through the system's library search.
    explicit SharedLibrary(const std::string& path);
    // A library by file name: the system's library search, then the lib folder beside the
    // program's own folder (../lib), where the project's run-time libraries are built. The
    // second step does not depend on whose code calls dlopen (a sanitizer's interceptor changes
    // the caller, and with it the run path the system search uses).
    static SharedLibrary searched(const std::string& fileName);
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return m_handle != nullptr; }
    // The address of an exported symbol, or null.
    void* symbol(const char* name) const;
    template <typename F>
    F function(const char* name) const {
        return reinterpret_cast<F>(symbol(name));
    }

private:
    void* m_handle = nullptr;
};

}  // namespace platform
