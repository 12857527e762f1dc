/*
 * Fills the process-wide folder and file names at startup and chooses the data folder.
 * ChooseDataFolder tries a registry key for this saver, then a fallback key, then one of two fixed
 * folders under the program files folder, and returns a sentence that explains its choice.
 * InitFolders sets the globals in dependency order and then reads the code page from the settings
 * file.
 */
#include "settings/folders.h"

#include <memory>
#include <optional>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/registry_store.h"
#include "settings/saver_code_page.h"
#include "settings/saver_setting.h"
#include "settings/shared_routines.h"

namespace settings {

std::string ExeFolder;
std::string SaverName;
std::string SettingsFileName;
std::string DataFolder;

namespace {

constexpr const char* kSaversKey = "Software\\Vantuware\\";

// The default value of a registry key as a folder: nothing when the key is missing or its
// default value is not a string, "/" alone when the value is missing or empty.
std::optional<std::string> registryFolder(const platform::RegistryStore& registry,
                                          const std::string& keyPath) {
    if (!registry.keyExists(keyPath))
        return std::nullopt;
    const platform::RegistryValue* value = registry.value(keyPath, "");
    // A key that exists with no default value gives just "/", which ChooseDataFolder then turns
    // down as too short.
    if (!value)
        return std::string("/");
    if (value->type != platform::RegistryValue::Type::String)
        return std::nullopt;
    return value->text + "/";
}

}  // namespace

DataFolderChoice ChooseDataFolder() {
    const platform::RegistryStore registry =
        platform::RegistryStore::open(platform::RegistryRoot::LocalMachine);
    std::string key = kSaversKey + SaverName;
    std::optional<std::string> folder = registryFolder(registry, key);
    if (!folder) {
        key = std::string(kSaversKey) + "VantuPro";
        folder = registryFolder(registry, key);
    }
    // At least three characters, so "/" alone is turned down; a value "D:" becomes "D:/" and is
    // accepted.
    if (folder && folder->size() >= 3)
        return {*folder, "the registry key HKEY_LOCAL_MACHINE\\" + key + " names it"};

    // At this point key still names the last key tried, so the message points at the key whose
    // value was turned down.
    const std::string why = folder ? "the registry key HKEY_LOCAL_MACHINE\\" + key +
                                         " names no folder, so the fixed folder is taken"
                                   : std::string("no registry key names a data folder, so the "
                                                 "fixed folder is taken");
    const std::string& root = platform::processEnvironment().programFilesFolder;
    const std::string pro = root + kProDataFolder;
    if (platform::folderExists(pro))
        return {pro, why + " (the \"Screensaver Pro\" one exists)"};
    return {root + kDataFolder, why + " (the \"Screensaver\" one, whether it exists or not)"};
}

std::string GetExeFolder() {
    return std::string(platform::nativeFolderPart(platform::processEnvironment().programPath));
}

void InitFolders() {
    for (StringList* list : {&SaverSetting.Pictures, &SaverSetting.Music, &SaverSetting.Flash,
                             &SaverSetting.Video, &SaverSetting.Web}) {
        list->clear();
    }
    // ExeFolder and SaverName are set first: the file names below append directly to ExeFolder,
    // and ChooseDataFolder builds its registry key from SaverName.
    ExeFolder = GetExeFolder();
    // Linux has no short 8.3 names: the name started under is the long one.
    SaverName = SaverNameOf(platform::processEnvironment().programPath);
    SettingsFileName = ExeFolder + SaverName + ".002";
    DataFolder = ChooseDataFolder().folder;
    SaverSetting.TempImageFile = ExeFolder + "tempimagefile";
    // The settings file is created only once; a later call keeps the existing one even if
    // SettingsFileName has changed.
    if (!SettingsFile)
        SettingsFile = std::make_unique<ProfileFile>(SettingsFileName);
    SaverCodePage = ChooseCodePage(*SettingsFile).codePage;
}

}  // namespace settings
