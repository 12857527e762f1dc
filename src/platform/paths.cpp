/*
 * Turns path text from settings and from argv[0] into native form, touching the file system only
 * for the executable check in resolveStartPath. The settings helpers split file names at '\', '/'
 * and ':' but native folders only at '/'. cleanAbsolute joins and normalises the text that
 * resolveStartPath builds, and the XDG helpers take the first absolute value they are given.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <vector>

namespace platform {

bool isPathSeparator(char c) {
    return c == '\\' || c == '/' || c == ':';
}

std::string_view fileNamePart(std::string_view path) {
    // Scans from the end: "C:sky.jpg" gives "sky.jpg" through the ':', a path ending in a
    // separator gives an empty name, and text with no separator is all name.
    for (std::size_t i = path.size(); i > 0; --i) {
        if (isPathSeparator(path[i - 1]))
            return path.substr(i);
    }
    return path;
}

std::string nativeRelativeName(std::string_view name) {
    std::string result(name);
    // Empty, absolute and ':'-holding names come back unchanged, backslashes included.
    if (result.empty() || result.front() == '/' || result.find(':') != std::string::npos)
        return result;
    for (char& c : result) {
        if (c == '\\')
            c = '/';
    }
    return result;
}

std::string_view nativeFolderPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // "/a/b.jpg" gives "/a/"; "b.jpg" gives an empty view.
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

std::string withFinalSeparator(std::string_view folder) {
    std::string result(folder);
    if (result.empty())
        return result;
    if (result.back() == '\\') {
        result.back() = '/';
    } else if (result.back() != '/') {
        result += '/';
    }
    return result;
}

namespace {

// Joins `path` onto `base` (unless it is absolute) and drops "." components and empty ones.
std::string cleanAbsolute(std::string_view base, std::string_view path) {
    std::string joined;
    // An empty path is also joined onto base, so it yields the cleaned base itself.
    if (path.empty() || path.front() != '/') {
        joined.assign(base);
        joined += '/';
    }
    joined += path;

    std::string result;
    std::size_t pos = 0;
    // Base "/home/u" with "./bin//tool" joins to "/home/u/./bin//tool" and leaves
    // "/home/u/bin/tool".
    while (pos < joined.size()) {
        std::size_t next = joined.find('/', pos);
        if (next == std::string::npos)
            next = joined.size();
        const std::string_view part(joined.data() + pos, next - pos);
        if (!part.empty() && part != ".") {
            result += '/';
            result += part;
        }
        pos = next + 1;
    }
    // Nothing but slashes, empty parts and "." leaves the root, "/".
    return result.empty() ? "/" : result;
}

bool isExecutableFile(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string resolveStartPath(std::string_view argv0, std::string_view currentFolder,
                             std::string_view searchPath) {
    if (argv0.empty())
        return {};
    // Any slash means the name was run as a path: "./x" from "/home/u" gives "/home/u/x".
    if (argv0.find('/') != std::string_view::npos)
        return cleanAbsolute(currentFolder, argv0);

    // A bare name: the shell (or execvp) found it in PATH, where an empty entry means the
    // current folder.
    std::size_t pos = 0;
    // The <= yields a final empty entry after a trailing ':', and makes an empty PATH be searched
    // once as ".".
    while (pos <= searchPath.size()) {
        std::size_t next = searchPath.find(':', pos);
        if (next == std::string_view::npos)
            next = searchPath.size();
        std::string_view folder = searchPath.substr(pos, next - pos);
        if (folder.empty())
            folder = ".";
        std::string candidate =
            cleanAbsolute(currentFolder, std::string(folder) + "/" + std::string(argv0));
        // The first executable candidate in PATH order wins.
        if (isExecutableFile(candidate))
            return candidate;
        pos = next + 1;
    }
    return {};
}

std::string systemConfigFolder(const char* xdgConfigDirs) {
    std::string_view dirs = xdgConfigDirs ? xdgConfigDirs : "";
    std::size_t pos = 0;
    while (pos < dirs.size()) {
        std::size_t next = dirs.find(':', pos);
        if (next == std::string_view::npos)
            next = dirs.size();
        const std::string_view folder = dirs.substr(pos, next - pos);
        // Relative and empty entries are skipped; when no entry is absolute the XDG default
        // follows.
        if (!folder.empty() && folder.front() == '/')
            return std::string(folder);
        pos = next + 1;
    }
    return "/etc/xdg";
}

std::string userConfigFolder(const char* xdgConfigHome, const char* home) {
    // An unset or relative XDG_CONFIG_HOME falls back to HOME; empty when neither is absolute.
    if (xdgConfigHome && xdgConfigHome[0] == '/')
        return xdgConfigHome;
    if (home && home[0] == '/')
        return std::string(home) + "/.config";
    return {};
}

}  // namespace platform
