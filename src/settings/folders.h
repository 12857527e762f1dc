#pragma once

#include <string>

namespace settings {

// Where this saver lies and what it is called, settled by InitFolders. Folders end with '/'.
extern std::string ExeFolder;         // folder the program was started from
extern std::string SaverName;         // the name of the program or link, less ".scr"
extern std::string SettingsFileName;  // ExeFolder + SaverName + ".002"
extern std::string DataFolder;        // holds "readme.txt", "sample/" and "background/"

// The data folders used when the registry names none, below the program-files stand-in of
// platform::Environment.
inline constexpr const char* kProDataFolder = "avantu/Screensaver Pro/";
inline constexpr const char* kDataFolder = "avantu/Screensaver/";

// The folder part of the path the program was started under, with its final '/'.
std::string GetExeFolder();

// The data folder InitFolders settles, and in plain words the rule that gave it (for reports).
struct DataFolderChoice {
    std::string folder;
    std::string rule;
};
DataFolderChoice ChooseDataFolder();

// Empties the five lists of SaverSetting, settles the values above and
// SaverSetting.TempImageFile, opens SettingsFile unless it is open already, and settles
// SaverCodePage from it.
//
// The data folder comes from the registry's local-machine keys "Software\Vantuware\" +
// SaverName, else "Software\Vantuware\VantuPro": the default string value of the first key
// that exists, with '/' appended. A key whose default value is missing or empty gives no
// folder and the second key is not tried; a key whose default value is not a string counts as
// missing. Without a folder of at least three characters, the fixed "Screensaver Pro" folder
// is taken if it exists, else the "Screensaver" folder unchecked.
void InitFolders();

}  // namespace settings
