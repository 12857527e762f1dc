/*
 * Builds the process Environment from the running process: the program path comes from argv[0]
 * resolved against the current folder and PATH, else from the running binary. The registry files
 * come from the XDG configuration folders, and the data and library folders are fixed paths. Each
 * helper returns a fallback value instead of failing.
 */
#include "platform/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/library_folders_config.h"
#include "platform/paths.h"

namespace platform {
namespace {

std::string currentFolder() {
    std::string buffer(4096, '\0');
    // getcwd fails with ERANGE when the buffer is too short, so the buffer doubles (4096, 8192, …)
    // until the path fits. Any other error gives "/".
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    // The buffer is still padded with NULs after the path, so it is cut at the first one.
    buffer.resize(buffer.find('\0'));
    return buffer;
}

std::string runningBinaryPath() {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink writes no terminating NUL. A result that fills the whole buffer may be cut short,
    // so it counts as no path.
    if (n <= 0 || std::size_t(n) >= buffer.size())
        return {};
    buffer.resize(std::size_t(n));
    return buffer;
}

const char* homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()))
        return entry->pw_dir;
    return nullptr;
}

std::string libraryFolderFor(const std::string& binary) {
    const std::string buildTree = std::string(kBuildTree) + "/";
    // The '/' appended to kBuildTree keeps a sibling folder whose name merely begins with the
    // build tree's name from matching.
    if (binary.compare(0, buildTree.size(), buildTree) == 0)
        return std::string(kBuildLibraryFolder) + "/";
    return std::string(kInstallLibraryFolder) + "/";
}

}  // namespace

Environment Environment::fromProcess(const char* argv0) {
    Environment environment;
    const char* path = std::getenv("PATH");
    environment.programPath =
        resolveStartPath(argv0 ? argv0 : "", currentFolder(), path ? path : "");
    if (environment.programPath.empty())
        environment.programPath = runningBinaryPath();

    environment.localMachineRegistry =
        systemConfigFolder(std::getenv("XDG_CONFIG_DIRS")) + "/vantuware/system.reg";
    const std::string userFolder = userConfigFolder(std::getenv("XDG_CONFIG_HOME"), homeFolder());
    // Without a user folder, currentUserRegistry stays empty.
    if (!userFolder.empty())
        environment.currentUserRegistry = userFolder + "/vantuware/user.reg";
    environment.programFilesFolder = "/usr/share/";
    environment.systemLibraryFolder = "/usr/lib/vantuware/";
    // The running binary is used rather than programPath, so a link or copy of the program
    // elsewhere never decides the library folder.
    environment.programLibraryFolder = libraryFolderFor(runningBinaryPath());
    return environment;
}

}  // namespace platform
