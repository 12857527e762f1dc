/*
 * String and file-name helpers. MatchesMask is a case-insensitive wildcard match, and ListFiles
 * uses it to filter a folder listing down to plain files. PosNoCase searches without regard to
 * ASCII case, and StripChars drops characters. NameWithoutExt and SaverNameOf take names from
 * paths by cutting off an extension or a ".scr" suffix.
 */
#include "settings/shared_routines.h"

#include "platform/ascii_case.h"
#include "platform/file_system.h"
#include "platform/paths.h"

namespace settings {

bool MatchesMask(std::string_view name, std::string_view mask) {
    // Greedy wildcard match with backtracking to the last '*'.
    std::size_t n = 0;
    std::size_t m = 0;
    // npos means no '*' has been seen yet, so a mismatch fails at once instead of backtracking.
    std::size_t starMask = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || platform::toLowerAscii(mask[m]) ==
                                                             platform::toLowerAscii(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match nothing, so "abc" matches "abc*" and an empty name matches "*".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

void ListFiles(std::string_view folder, std::string_view mask, StringList& list) {
    list.clear();
    for (platform::FolderEntry& entry :
         platform::listFolder(platform::withFinalSeparator(folder))) {
        // Directories and other non-file entries are skipped.
        if (entry.isFile && MatchesMask(entry.name, mask))
            list.push_back(std::move(entry.name));
    }
}

int PosNoCase(std::string_view needle, std::string_view text) {
    // An empty needle gives 0, not 1.
    if (needle.empty() || needle.size() > text.size())
        return 0;
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
        if (platform::equalsNoCase(text.substr(i, needle.size()), needle))
            return int(i) + 1;
    }
    return 0;
}

std::string StripChars(std::string_view text, std::string_view set) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (set.find(c) == std::string_view::npos)
            result += c;
    }
    return result;
}

namespace {

// A file name cut before the first occurrence of its extension's text (from its last "." on).
std::string cutAtExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::string(name);
    const std::string_view extension = name.substr(dot);
    // find returns the earliest occurrence, which can lie before the last dot: "x.jpgy.jpg" gives
    // "x". A name that starts with its only dot, such as ".profile", gives an empty string.
    return std::string(name.substr(0, name.find(extension)));
}

}  // namespace

std::string NameWithoutExt(std::string_view path) {
    return cutAtExtension(platform::fileNamePart(path));
}

std::string SaverNameOf(std::string_view programPath) {
    // Only '/' separates folders here, unlike fileNamePart in NameWithoutExt.
    const std::size_t slash = programPath.rfind('/');
    std::string_view name = slash == std::string_view::npos ? programPath
                                                            : programPath.substr(slash + 1);
    constexpr std::string_view kWindowsExtension = ".scr";
    // The name must be longer than the suffix, so a program called ".scr" keeps its whole name.
    if (name.size() > kWindowsExtension.size() &&
        platform::lowerAscii(name.substr(name.size() - kWindowsExtension.size())) ==
            kWindowsExtension) {
        name.remove_suffix(kWindowsExtension.size());
    }
    return std::string(name);
}

}  // namespace settings
