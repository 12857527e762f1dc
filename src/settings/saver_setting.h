#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "settings/profile_file.h"

namespace settings {

// The transition style numbers 0..151 that may be chosen.
using TEffectSet = std::bitset<152>;
using StringList = std::vector<std::string>;
// A Windows colour: red in bits 0-7, green in 8-15, blue in 16-23.
using TColor = std::int32_t;

// Every option of the saver, filled once at start by LoadAllSettings. Key fields are named
// after their keys; their sections, types and defaults are in the table of setting_keys.h, and
// a record that was not loaded holds zeros, not the defaults. The five lists hold resolved
// media entries (media_lists.h).
struct TSaverSetting {
    StringList Pictures;
    std::uint8_t ImageSize = 0;
    bool RandomImage = false;
    bool AllowReverseTransition = false;
    bool ClearOldImage = false;
    std::int32_t ImageInterval = 0;
    TColor BackgroundColor = 0;
    std::string PicturePath;

    StringList Music;
    bool PlayMusic = false;
    bool RandomMusic = false;
    bool LoopMusic = false;
    std::string MusicPath;

    std::int32_t EffectSpeed2 = 0;
    TEffectSet UseEffects;

    bool ForceHide = false;
    std::uint8_t Position = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::string FontName;
    std::int32_t FontSize = 0;
    TColor FontColor = 0;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikeout = false;

    bool MouseMove = false;
    bool MousePress = false;
    bool KeyboardPress = false;
    bool ShowCursor = false;
    bool OnlyEscKeyExit = false;

    StringList Flash;
    bool FlashRandom = false;
    std::int32_t FlashSize = 0;
    std::int32_t FlashQuality = 0;
    std::int32_t FlashColor = 0;
    bool FlashMute = false;
    std::int32_t FlashStopTime = 0;
    std::int32_t FlashDownloadTime = 0;
    bool FlashPreview = false;
    StringList Video;
    bool VideoRandom = false;
    std::int32_t VideoSize = 0;
    bool VideoMute = false;
    std::int32_t VideoDownloadTime = 0;
    bool VideoShowStatus = false;
    bool VideoPreview = false;
    StringList Web;
    bool WebRandom = false;
    bool WebImage = false;
    bool WebSound = false;
    bool WebVideo = false;
    bool WebScript = false;
    bool WebActiveX = false;
    bool WebOffline = false;
    bool WebHideScrollBar = false;
    bool WebFlatBorder = false;
    bool WebStopPopup = false;
    std::int32_t WebInterval = 0;
    std::int32_t WebMaxInterval = 0;
    bool WebShowStatus = false;

    std::string ScrName;
    bool RandomPosition = false;

    std::string BuildName;
    std::string BuildAuthor;
    std::string BuildWebsite;
    std::string BuildEmail;
    std::string nagText;
    std::string IconFile;

    bool ImageEncrypt = false;
    bool HideAvantuText = false;
    bool Build_NotCreateIcons = false;
    bool Build_DisableSetupPrompt = false;
    bool Build_AddPassword = false;
    bool Build_AddNagWindow = false;
    bool NoUserSetting = false;

    // Not a key: ExeFolder + "tempimagefile", set by InitFolders.
    std::string TempImageFile;

    bool Back_Mode_UseColor = false;
    bool Back_Image_UseTiled = false;
    std::string Back_Image_Filename;
    std::string Back_Image_Path;

    std::string Author;
    std::string Website;
    std::string ScrEmail;

    bool MediaPlayerMp3 = false;
    bool TransparentMode = false;
    TColor TransparentModeColor = 0;

    bool ShowSplash = false;
    std::string SplashImage;
};

// The settings of this process.
extern TSaverSetting SaverSetting;

// The settings file, opened by InitFolders on SettingsFileName and kept until the process
// ends; the slideshow runner reads the "captions" and "effects" sections through it.
extern std::unique_ptr<ProfileFile> SettingsFile;

}  // namespace settings
