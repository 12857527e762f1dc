#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace maker {

// The files of `folder` as paths relative to it ("2024/01/a.jpg"), with those of its
// subfolders unless `subfolders` is false. Links are followed, but every folder is walked at
// most once, however many links lead to it, so a link back up the tree makes no loop. Hidden
// subfolders (".thumbnails", ".git") are not entered. Subfolders are walked depth first in
// name order, so of several links to one folder the first by name is used; files come in no
// particular order. `seen`, when
// given, hears the number of files found so far.
std::vector<std::string> WalkFolder(const std::string& folder, bool subfolders,
                                    const std::function<void(std::size_t)>& seen = {});

}  // namespace maker
