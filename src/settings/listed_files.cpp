/*
 * Answers file-exists questions from a cache kept per folder. The path is split at its last '/',
 * the folder is listed the first time it is asked about, and the name's hash is then looked up by
 * binary search in that sorted listing.
 */
#include "settings/listed_files.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "platform/file_system.h"

namespace settings {

bool ListedFiles::fileExists(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string_view name = std::string_view(path).substr(folder.size());
    // A path with no file part, or ending in "." or "..", names nothing a listing holds, so the
    // file system is asked directly.
    if (name.empty() || name == "." || name == "..")
        return platform::fileExists(path);
    auto [it, added] = m_folders.try_emplace(folder);
    Folder& listing = it->second;
    if (added) {
        // The listing is made only when a folder is first seen, so files added to it later are not
        // seen by this object.
        for (const platform::FolderEntry& entry : platform::listFolder(folder.empty() ? "." : folder)) {
            if (entry.isFile)
                listing.names.push_back(std::hash<std::string_view>{}(entry.name));
        }
        std::sort(listing.names.begin(), listing.names.end());
        listing.listed = !listing.names.empty();
        listing.missing = !listing.listed && !platform::folderExists(folder.empty() ? "." : folder);
    }
    if (listing.missing)
        return false;
    if (!listing.listed)
        return platform::fileExists(path);
    return std::binary_search(listing.names.begin(), listing.names.end(),
                              std::hash<std::string_view>{}(name));
}

}  // namespace settings
