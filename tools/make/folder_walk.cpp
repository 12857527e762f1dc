/*
 * Lists the files of a folder tree as paths relative to its root. A stack of relative folder paths
 * drives a depth-first walk, and a set of (device, inode) pairs stops any folder from being listed
 * twice, even when links lead back to it. Files are collected as each folder is listed, and the
 * optional callback is told the running count after each one.
 */
#include "folder_walk.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/file_system.h"

namespace maker {

std::vector<std::string> WalkFolder(const std::string& folder, bool subfolders,
                                    const std::function<void(std::size_t)>& seen) {
    // A trailing '/' is added unless the folder is empty or already ends with one, so that root +
    // relative always forms a path.
    const std::string root = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::vector<std::string> files;
    std::set<std::pair<std::uint64_t, std::uint64_t>> walked;  // device, inode
    // The walk starts from the root itself, whose relative path is "".
    std::vector<std::string> pending{""};                         // relative, "" or ending '/'
    while (!pending.empty()) {
        const std::string relative = std::move(pending.back());
        pending.pop_back();
        const platform::FileStamp stamp = platform::fileStamp(root + relative);
        // The stamp is taken through any links, so two names for one folder give the same pair,
        // and the second one reached is skipped.
        if (!walked.insert({stamp.device, stamp.inode}).second)
            continue;
        std::vector<std::string> inner;
        for (const platform::FolderEntry& entry : platform::listFolder(root + relative)) {
            if (entry.isFile) {
                files.push_back(relative + entry.name);
                if (seen)
                    seen(files.size());
            } else if (subfolders && entry.name.front() != '.' &&
                       platform::folderExists(root + relative + entry.name)) {
                inner.push_back(relative + entry.name + "/");
            }
        }
        // Walked in name order, so that of two links to one folder the first name is used.
        std::sort(inner.rbegin(), inner.rend());
        // Sorting in reverse and pushing onto the stack means the smallest name is popped first.
        for (std::string& path : inner)
            pending.push_back(std::move(path));
    }
    return files;
}

}  // namespace maker
