#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "settings/saver_setting.h"

namespace settings {

// Resolves one entry of a list section into something usable, rewriting `entry` in place.
// Every "**" becomes "=" first (a key cannot hold "="). Then the first rule that applies:
// an empty entry is unusable; a URL (holding "://") is taken unchanged; a folder (ending with
// '\' or '/') must exist, and its final separator becomes '/'; "(Resource) " + file needs that
// file and keeps its prefix; a file that exists is taken; a relative path naming a file below
// the saver's folder (ExeFolder) is taken as that file; else a file of the same name beside
// the saver (ExeFolder), then in DataFolder + "sample/", is taken instead. Only files pass the
// file tests, never folders.
bool ResolveMediaEntry(std::string& entry);

// What became of one entry of a list section, for reports.
struct MediaEntryReport {
    enum class Outcome {
        Taken,     // used as written
        Repaired,  // used as `resolved` (found beside the saver or in sample/, separators)
        Expanded,  // a folder: its files (or shortcuts) are `added`
        Disabled,  // switched off in the file (its value is false)
        Dropped,   // unusable, for `reason`
    };
    std::string key;  // the entry as the file holds it
    Outcome outcome = Outcome::Dropped;
    std::string resolved;
    std::string reason;
    StringList added;
};
using MediaEntryObserver = std::function<void(const MediaEntryReport&)>;

// Fills `list` from every key of `section`, in file order: each key resolved with
// ResolveMediaEntry and kept only when its value (read with the key as stored) is true or
// missing. A folder in Pictures is expanded with AddPictureFolder, a folder in Web with
// AddUrlShortcuts; Web drops resource entries; every other entry is appended as resolved.
// `observer`, when given, hears what became of each entry.
void ReadMediaList(std::string_view section, StringList& list,
                   const MediaEntryObserver& observer = {});

// Appends folder + name for the "*.jpg", then "*.gif", then "*.bmp" files of `folder`, each
// group sorted without regard to case, skipping paths the list already holds.
void AddPictureFolder(std::string_view folder, StringList& list);

// Appends the non-empty "URL" value of section "InternetShortcut" of every "*.url" file of
// `folder`, in the order the file system returns them.
void AddUrlShortcuts(std::string_view folder, StringList& list);

}  // namespace settings
