/*
 * Builds the process Environment on Windows from system queries: the program path from the running
 * module, the Program Files folder from its environment variable, and the system folder. The
 * program library folder is the folder holding the program. Folders keep a trailing separator so
 * names can be appended directly.
 */
#include "platform/environment.h"

#include <windows.h>


#include "platform/win32/wide_text.h"

namespace platform {
namespace {

std::string modulePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    // When the path is cut off, GetModuleFileNameW returns the full buffer size, so the buffer
    // doubles until the count is below it: 260, then 520, then 1040.
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return win32::narrow(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Keeps the trailing separator; a path with none gives an empty folder.
std::string folderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string withBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder;
}

std::string variable(const wchar_t* name) {
    // The first call returns the size including the terminating null, and the second returns the
    // length without it. So `got < n` means the value fit; anything else, such as the variable
    // growing between the calls, gives an empty value.
    const DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0)
        return {};
    std::wstring value(n, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(name, value.data(), n);
    value.resize(got < n ? got : 0);
    return win32::narrow(value);
}

std::string systemFolder() {
    wchar_t buffer[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(buffer, MAX_PATH);
    // A length of MAX_PATH or more means the buffer was too small, and that also gives an empty
    // folder.
    return n > 0 && n < MAX_PATH ? win32::narrow(std::wstring_view(buffer, n)) : std::string();
}

}  // namespace

// argv[0] on Windows may be a bare or relative name; the module's own path is the exact one.
// The registry entries stay empty: the real registry is read (RegistryStore::open).
Environment Environment::fromProcess(const char*) {
    Environment environment;
    environment.programPath = modulePath();
    std::string programFiles = variable(L"ProgramFiles");
    // An unset or empty variable falls back to the usual default folder.
    environment.programFilesFolder = withBackslash(programFiles.empty() ? "C:\\Program Files"
                                                                        : programFiles);
    environment.systemLibraryFolder = withBackslash(systemFolder());
    // Derived from programPath, so an empty module path leaves this empty too.
    environment.programLibraryFolder = folderOf(environment.programPath);
    return environment;
}

}  // namespace platform
