#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace settings {

// Whether files exist, for lists of many entries: each folder is listed once and the names of
// its regular files (links followed) kept as sorted 64-bit hashes, instead of one stat per
// entry. A folder that is not there holds no file; one that lists as empty (or cannot be
// listed) is asked file by file.
class ListedFiles {
public:
    bool fileExists(const std::string& path);

private:
    struct Folder {
        bool listed = false;
        bool missing = false;
        std::vector<std::uint64_t> names;  // sorted hashes of the regular files' names
    };
    std::unordered_map<std::string, Folder> m_folders;
};

}  // namespace settings
