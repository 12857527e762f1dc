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
    // One of the program's own libraries, by full path in the environment's program library
    // folder: never through a search that a file in the working folder or beside a copy of
    // the program could answer.
    static SharedLibrary ofProgram(const std::string& fileName);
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
