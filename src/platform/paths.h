#pragma once

#include <string>
#include <string_view>

namespace platform {

// Path text as the settings hold it. Settings written on Windows use '\' and drive letters;
// native paths use '/'. A path's file-name part starts after its last '\', '/' or ':', so a
// Windows path still yields the right name on Linux.
bool isPathSeparator(char c);
std::string_view fileNamePart(std::string_view path);

// A name from a settings file with every '\' turned into '/' when it is relative (it neither
// starts with '/' nor holds a ':', as drive letters and web addresses do): the Windows authoring
// tool writes "background\sky.jpg" for a file in a subfolder. Other names stay as they are.
std::string nativeRelativeName(std::string_view name);

// The native folder part of a path: everything up to and including its last '/'; empty when
// there is none.
std::string_view nativeFolderPart(std::string_view path);

// `folder` with exactly one final '/': a final '\' (a folder written the Windows way) becomes
// '/', a folder without separator gets one. An empty folder stays empty.
std::string withFinalSeparator(std::string_view folder);

// The absolute path the program was started under, from its argv[0]: a name with a '/' is
// taken against `currentFolder`; a bare name is searched in `searchPath` (the PATH value) the
// way the shell found it. Symbolic links are not resolved, so a link started under its own
// name keeps that name. "." components and doubled slashes are dropped; ".." stays, since it
// can only be resolved correctly by the file system. Empty when nothing fits.
std::string resolveStartPath(std::string_view argv0, std::string_view currentFolder,
                             std::string_view searchPath);

// The XDG configuration folders, from the values of XDG_CONFIG_DIRS, XDG_CONFIG_HOME and HOME
// (each may be null). Relative entries are ignored, as the XDG rules say.
std::string systemConfigFolder(const char* xdgConfigDirs);
std::string userConfigFolder(const char* xdgConfigHome, const char* home);

}  // namespace platform
