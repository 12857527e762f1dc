#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "settings/media_lists.h"

namespace settings {

// Start-up loading, once per process: seeds the random generator from the clock, runs
// InitFolders, reads the list sections "Pictures", "Music", "Flash", "Video" and "Web" into
// their lists (ReadMediaList), then every key (ReadSettings).
// `observer`, when given, hears what became of each entry of the list sections.
using ListEntryObserver =
    std::function<void(std::string_view section, const MediaEntryReport& report)>;
void LoadAllSettings(const ListEntryObserver& observer = {});

// Fills every key field of SaverSetting from SettingsFile; missing or unusable values give the
// defaults. A "Back_Image_Filename" that is neither absolute nor holds a ':' (a drive letter or
// a scheme) is taken relative to DataFolder.
void ReadSettings();

// Writes every saved key back to SettingsFile in the table's order, then replaces the file in
// one step. A failure stops the writing; the file on disk stays complete. True when every key
// was written and the file replaced; the caller decides whether to tell the user.
bool SaveSettings();

// Why a settings file of `size` bytes, over the limit, is not read, in the user's words:
// "too large to read (300.0 MB; at most 268.4 MB are read)".
std::string TooLargeWords(std::int64_t size);

}  // namespace settings
