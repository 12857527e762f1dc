/*
 * Keeps the process-wide settings record and the profile file it is read from, and runs loading
 * and saving over the SettingKeys table. LoadAllSettings fills the five media lists first and the
 * keys last. ReadSettings falls back to an empty file while SettingsFile is null. SaveSettings
 * writes each saved key and then flushes the file.
 */
#include "settings/settings_file.h"

#include <cstdio>

#include "platform/paths.h"
#include "raster/random.h"
#include "settings/folders.h"
#include "settings/media_lists.h"
#include "settings/saver_code_page.h"
#include "settings/saver_setting.h"
#include "settings/setting_keys.h"

namespace settings {

TSaverSetting SaverSetting;
std::unique_ptr<ProfileFile> SettingsFile;

namespace {

// Decimal megabytes with one digit after the point: 300000000 bytes gives "300.0 MB".
std::string megabytes(std::int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    return text;
}

bool isFullPath(const std::string& path) {
    return path.front() == '/' || path.find(':') != std::string::npos;
}

}  // namespace

void LoadAllSettings(const ListEntryObserver& observer) {
    raster::RandomizeFromClock();
    InitFolders();
    const std::pair<const char*, StringList*> lists[] = {{"Pictures", &SaverSetting.Pictures},
                                                         {"Music", &SaverSetting.Music},
                                                         {"Flash", &SaverSetting.Flash},
                                                         {"Video", &SaverSetting.Video},
                                                         {"Web", &SaverSetting.Web}};
    for (const auto& [section, list] : lists) {
        MediaEntryObserver entryObserver;
        if (observer) {
            // The section pointer is copied, while the caller's observer is held by reference for
            // the time ReadMediaList runs. Without an observer, entryObserver stays empty and
            // ReadMediaList gets no callback.
            entryObserver = [&observer, section = section](const MediaEntryReport& report) {
                observer(section, report);
            };
        }
        ReadMediaList(section, *list, entryObserver);
    }
    // The keys are read after the list sections.
    ReadSettings();
}

void ReadSettings() {
    // Before InitFolders there is no file: every key takes its default.
    static const ProfileFile noFile{std::string()};
    const ProfileFile& file = SettingsFile ? *SettingsFile : noFile;
    // The record keeps the file's text, which OK writes back: the data folder joins it in the
    // file's code page (as it stands when the code page lacks one of its characters).
    const std::string dataFolder = SaverTextFromUtf8(DataFolder).value_or(DataFolder);
    for (const SettingKey& key : SettingKeys())
        ReadSettingKey(file, key, dataFolder, SaverSetting);
    std::string& background = SaverSetting.Back_Image_Filename;
    // Only a non-empty relative name gets the data folder put in front of it; full paths and an
    // empty name stay as they were read.
    if (!background.empty() && !isFullPath(background))
        background = dataFolder + platform::nativeRelativeName(background);
}

bool SaveSettings() {
    if (!SettingsFile)
        return false;
    bool written = true;
    for (const SettingKey& key : SettingKeys()) {
        // Keys with saved false are skipped. The first failed write ends the loop, so the keys
        // after it keep whatever the file already held.
        if (key.saved && !WriteSettingKey(*SettingsFile, key, SaverSetting)) {
            written = false;
            break;
        }
    }
    // flush is the left operand, so it runs even after a failed key and the keys written so far
    // still reach the file.
    return SettingsFile->flush() && written;
}

std::string TooLargeWords(std::int64_t size) {
    return "too large to read (" + megabytes(size) + "; at most " +
           megabytes(ProfileFile::kMaxFileBytes) + " are read)";
}

}  // namespace settings
