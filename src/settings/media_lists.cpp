#include "settings/media_lists.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "platform/ascii_case.h"
#include "platform/code_pages.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "settings/folders.h"
#include "settings/integer_text.h"
#include "settings/listed_files.h"
#include "settings/profile_file.h"
#include "settings/saver_code_page.h"
#include "settings/shared_routines.h"

namespace settings {
namespace {

constexpr std::string_view kResourcePrefix = "(Resource) ";
constexpr std::size_t kListedFilesFrom = 1000;

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from)) {
        result += text.substr(0, at);
        result += to;
        text.remove_prefix(at + from.size());
    }
    result += text;
    return result;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

using FileTest = std::function<bool(const std::string&)>;

// Rules 4 to 8 on one spelling of the entry: a folder, a resource, or a file where the entry
// says, below or beside the saver, or in the sample folder.
bool resolveOnDisk(std::string& entry, const FileTest& fileExists) {
    // Relative names as the Windows authoring tool writes them: "pictures\holiday\".
    if (startsWith(entry, kResourcePrefix)) {
        entry = std::string(kResourcePrefix) +
                platform::nativeRelativeName(std::string_view(entry).substr(kResourcePrefix.size()));
    } else {
        entry = platform::nativeRelativeName(entry);
    }
    if (entry.back() == '\\' || entry.back() == '/') {
        std::string folder = platform::withFinalSeparator(entry);
        if (!platform::folderExists(folder))
            return false;
        entry = std::move(folder);
        return true;
    }
    if (startsWith(entry, kResourcePrefix)) {
        return fileExists(entry.substr(kResourcePrefix.size()));
    }
    if (fileExists(entry))
        return true;
    // A relative path names a file below the saver's folder ("2024/01/a.jpg"), as savers made
    // of a folder tree list the pictures of its subfolders.
    if (entry.front() != '/' && entry.find(':') == std::string::npos) {
        std::string_view relative = entry;
        while (startsWith(relative, "./"))
            relative.remove_prefix(2);
        std::string below = ExeFolder + std::string(relative);
        if (fileExists(below)) {
            entry = std::move(below);
            return true;
        }
    }

    const std::string name(platform::fileNamePart(entry));
    for (const std::string& folder : {ExeFolder, DataFolder + "sample/"}) {
        std::string candidate = folder + name;
        if (fileExists(candidate)) {
            entry = std::move(candidate);
            return true;
        }
    }
    return false;
}

bool resolveEntry(std::string& entry, const FileTest& fileExists) {
    entry = replaceAll(entry, "**", "=");
    if (entry.empty())
        return false;
    if (entry.find("://") != std::string::npos)
        return true;
    std::string bytes = entry;
    if (resolveOnDisk(bytes, fileExists)) {
        entry = std::move(bytes);
        return true;
    }
    // Linux names files in UTF-8 (as unzip and copying leave them): an entry written in the
    // saver's code page names such a file by its text.
    if (std::optional<std::string> text = platform::codePageToUtf8(entry, SaverCodePage);
        text && *text != entry && resolveOnDisk(*text, fileExists)) {
        entry = std::move(*text);
        return true;
    }
    entry = std::move(bytes);
    return false;
}

}  // namespace

bool ResolveMediaEntry(std::string& entry) {
    return resolveEntry(entry, platform::fileExists);
}

void ReadMediaList(std::string_view section, StringList& list,
                   const MediaEntryObserver& observer) {
    if (!SettingsFile)
        return;
    const bool pictures = &list == &SaverSetting.Pictures;
    const bool web = &list == &SaverSetting.Web;
    using Outcome = MediaEntryReport::Outcome;
    const std::vector<ProfileFile::KeyValue> keys = SettingsFile->readSectionValues(section);
    // A long list asks each folder once instead of each file.
    ListedFiles listed;
    const FileTest fileExists =
        keys.size() > kListedFilesFrom
            ? FileTest([&listed](const std::string& path) { return listed.fileExists(path); })
            : FileTest(platform::fileExists);
    for (const auto& [key, value] : keys) {
        MediaEntryReport report;
        report.key = key;
        const auto tell = [&](Outcome outcome, std::string_view reason = {}) {
            if (!observer)
                return;
            report.outcome = outcome;
            report.reason = reason;
            observer(report);
        };
        std::string entry = key;
        if (!resolveEntry(entry, fileExists)) {
            tell(Outcome::Dropped, entry.empty()                         ? "an empty name"
                                   : entry.back() == '/' || entry.back() == '\\'
                                       ? "no such folder"
                                       : "no such file, nor one of its name beside the saver "
                                         "or in the data folder's sample/");
            continue;
        }
        report.resolved = entry;
        // The enabled flag: a boolean, true when it is no integer.
        if (ParseSettingInteger(value).value_or(1) == 0) {
            tell(Outcome::Disabled);
            continue;
        }
        // A plain file entry passed the file test, so it names no folder.
        const bool plainFile = entry.back() != '/' && entry.find("://") == std::string::npos &&
                               !startsWith(entry, kResourcePrefix);
        if ((pictures || web) && !plainFile && platform::folderExists(entry)) {
            const std::size_t before = list.size();
            if (pictures) {
                AddPictureFolder(entry, list);
            } else {
                AddUrlShortcuts(entry, list);
            }
            report.added.assign(list.begin() + std::ptrdiff_t(before), list.end());
            tell(Outcome::Expanded);
            continue;
        }
        if (web && startsWith(entry, kResourcePrefix)) {
            tell(Outcome::Dropped, "a resource entry has no place in the web list");
            continue;
        }
        tell(entry == key ? Outcome::Taken : Outcome::Repaired);
        list.push_back(std::move(entry));
    }
}

void AddPictureFolder(std::string_view folder, StringList& list) {
    const std::string prefix = platform::withFinalSeparator(folder);
    if (!platform::folderExists(prefix))
        return;
    // Paths on Linux are case-sensitive: two names that differ only in case are two files, so
    // the duplicate test compares exactly.
    std::unordered_set<std::string> present(list.begin(), list.end());
    StringList names;
    for (std::string_view mask : {"*.jpg", "*.gif", "*.bmp"}) {
        ListFiles(prefix, mask, names);
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            const int folded = platform::compareNoCase(a, b);
            return folded != 0 ? folded < 0 : a < b;
        });
        for (const std::string& name : names) {
            std::string path = prefix + name;
            if (present.insert(path).second)
                list.push_back(std::move(path));
        }
    }
}

void AddUrlShortcuts(std::string_view folder, StringList& list) {
    const std::string prefix = platform::withFinalSeparator(folder);
    if (!platform::folderExists(prefix))
        return;
    StringList names;
    ListFiles(prefix, "*.url", names);
    for (const std::string& name : names) {
        std::string url = ProfileFile(prefix + name).readString("InternetShortcut", "URL", "");
        if (!url.empty())
            list.push_back(std::move(url));
    }
}

}  // namespace settings
