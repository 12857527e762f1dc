/*
 * Describes every option of TSaverSetting as a table row: its section, key, type, member pointer,
 * default, and whether it is saved. The helper functions build rows by type, so a row's member
 * pointer always has the type its SettingType expects. ReadSettingKey and WriteSettingKey depend
 * on that, because they switch on the type and extract the matching member pointer with std::get.
 */
#include "settings/setting_keys.h"

#include <array>

#include "settings/effect_list.h"

namespace settings {
namespace {

using T = TSaverSetting;
// These are the two section names used by most rows; section names match without regard to case,
// so the "set" of the useeffects row reads the same [Set] section.
constexpr std::string_view kSet = "Set";
constexpr std::string_view kCaption = "Caption";

// The boolean default is kept as 1 or 0 in the numeric default, and ReadSettingKey turns it back
// with != 0.
constexpr SettingKey flag(std::string_view section, std::string_view name, bool T::*field,
                          bool fallback) {
    return {section, name, SettingType::Boolean, field, fallback ? 1 : 0, {}, false, true};
}
// The type parameter lets colour reuse this row shape with SettingType::Colour while keeping the
// same int32 member pointer.
constexpr SettingKey number(std::string_view section, std::string_view name, std::int32_t T::*field,
                            std::int32_t fallback, SettingType type = SettingType::Integer) {
    return {section, name, type, field, fallback, {}, false, true};
}
constexpr SettingKey colour(std::string_view section, std::string_view name, std::int32_t T::*field,
                            std::int32_t fallback) {
    return number(section, name, field, fallback, SettingType::Colour);
}
// Without a fallback, the default text is an empty view, so a missing key reads as an empty
// string.
constexpr SettingKey text(std::string_view section, std::string_view name, std::string T::*field,
                          std::string_view fallback = {}) {
    return {section, name, SettingType::String, field, 0, fallback, false, true};
}
// Byte rows always default to 0; for a CaptionPosition row, that 0 is also what out-of-range
// values become.
constexpr SettingKey byte(std::string_view section, std::string_view name, std::uint8_t T::*field,
                          SettingType type) {
    return {section, name, type, field, 0, {}, false, true};
}
// Works on a copy, so it can wrap any helper's row inside the constexpr table.
constexpr SettingKey unsaved(SettingKey key) {
    key.saved = false;
    return key;
}

// The rows are listed in this order for loading; Author, Website, ScrEmail and useeffects are read
// but marked unsaved. Back_Image_Path is the only row whose default goes into the data folder:
// with the folder "C:/data/" it reads as "C:/data/background/".
constexpr auto kKeys = std::to_array<SettingKey>({
    unsaved({"set", "useeffects", SettingType::EffectList, &T::UseEffects, 0, {}, false, true}),
    byte(kSet, "ImageSize", &T::ImageSize, SettingType::Byte),
    flag(kSet, "RandomImage", &T::RandomImage, true),
    flag(kSet, "AllowReverseTransition", &T::AllowReverseTransition, false),
    flag(kSet, "ClearOldImage", &T::ClearOldImage, false),
    flag(kSet, "PlayMusic", &T::PlayMusic, true),
    flag(kSet, "RandomMusic", &T::RandomMusic, false),
    flag(kSet, "LoopMusic", &T::LoopMusic, true),
    number(kSet, "ImageInterval", &T::ImageInterval, 3),
    colour(kSet, "BackgroundColor", &T::BackgroundColor, 0),
    number(kSet, "EffectSpeed2", &T::EffectSpeed2, 3),
    text(kSet, "PicturePath", &T::PicturePath),
    text(kSet, "MusicPath", &T::MusicPath),
    unsaved(text(kSet, "Author", &T::Author)),
    unsaved(text(kSet, "Website", &T::Website)),
    unsaved(text(kSet, "ScrEmail", &T::ScrEmail)),

    flag(kCaption, "ForceHide", &T::ForceHide, false),
    byte(kCaption, "Position", &T::Position, SettingType::CaptionPosition),
    number(kCaption, "X", &T::X, 10),
    number(kCaption, "Y", &T::Y, 10),
    text(kCaption, "FontName", &T::FontName, "MS Sans Serif"),
    number(kCaption, "FontSize", &T::FontSize, 9),
    colour(kCaption, "FontColor", &T::FontColor, 16777215),
    flag(kCaption, "FontBold", &T::FontBold, false),
    flag(kCaption, "FontItalic", &T::FontItalic, false),
    flag(kCaption, "FontUnderline", &T::FontUnderline, false),
    flag(kCaption, "FontStrikeout", &T::FontStrikeout, false),

    flag(kSet, "MouseMove", &T::MouseMove, false),
    flag(kSet, "MousePress", &T::MousePress, true),
    flag(kSet, "KeyboardPress", &T::KeyboardPress, true),
    flag(kSet, "ShowCursor", &T::ShowCursor, false),
    flag(kSet, "OnlyEscKeyExit", &T::OnlyEscKeyExit, false),
    flag(kSet, "FlashRandom", &T::FlashRandom, false),
    flag(kSet, "FlashMute", &T::FlashMute, false),
    number(kSet, "FlashSize", &T::FlashSize, 0),
    number(kSet, "FlashQuality", &T::FlashQuality, 1),
    number(kSet, "FlashColor", &T::FlashColor, 0),
    number(kSet, "FlashStopTime", &T::FlashStopTime, 10),
    number(kSet, "FlashDownloadTime", &T::FlashDownloadTime, 20),
    flag(kSet, "VideoRandom", &T::VideoRandom, false),
    flag(kSet, "VideoMute", &T::VideoMute, false),
    number(kSet, "VideoSize", &T::VideoSize, 0),
    number(kSet, "VideoDownloadTime", &T::VideoDownloadTime, 20),
    flag(kSet, "VideoShowStatus", &T::VideoShowStatus, true),
    flag(kSet, "VideoPreview", &T::VideoPreview, false),
    flag(kSet, "FlashPreview", &T::FlashPreview, true),
    flag(kSet, "WebRandom", &T::WebRandom, true),
    flag(kSet, "WebImage", &T::WebImage, true),
    flag(kSet, "WebSound", &T::WebSound, true),
    flag(kSet, "WebVideo", &T::WebVideo, true),
    flag(kSet, "WebScript", &T::WebScript, true),
    flag(kSet, "WebActiveX", &T::WebActiveX, true),
    flag(kSet, "WebOffline", &T::WebOffline, false),
    flag(kSet, "WebHideScrollBar", &T::WebHideScrollBar, true),
    flag(kSet, "WebFlatBorder", &T::WebFlatBorder, true),
    flag(kSet, "WebStopPopup", &T::WebStopPopup, true),
    number(kSet, "WebInterval", &T::WebInterval, 10),
    number(kSet, "WebMaxInterval", &T::WebMaxInterval, 15),
    flag(kSet, "WebShowStatus", &T::WebShowStatus, true),
    flag(kSet, "RandomPosition", &T::RandomPosition, false),
    text(kSet, "ScrName", &T::ScrName, "Screensaver Setting"),
    text(kSet, "BuildName", &T::BuildName),
    text(kSet, "BuildAuthor", &T::BuildAuthor),
    text(kSet, "BuildWebsite", &T::BuildWebsite),
    text(kSet, "BuildEmail", &T::BuildEmail),
    text(kSet, "nagText", &T::nagText),
    text(kSet, "IconFile", &T::IconFile),
    flag(kSet, "ImageEncrypt", &T::ImageEncrypt, false),
    flag(kSet, "HideAvantuText", &T::HideAvantuText, false),
    flag(kSet, "Build_NotCreateIcons", &T::Build_NotCreateIcons, false),
    flag(kSet, "Build_DisableSetupPrompt", &T::Build_DisableSetupPrompt, false),
    flag(kSet, "Build_AddPassword", &T::Build_AddPassword, false),
    flag(kSet, "Build_AddNagWindow", &T::Build_AddNagWindow, false),
    flag(kSet, "NoUserSetting", &T::NoUserSetting, false),
    flag(kSet, "Back_Mode_UseColor", &T::Back_Mode_UseColor, true),
    flag(kSet, "Back_Image_UseTiled", &T::Back_Image_UseTiled, true),
    text(kSet, "Back_Image_Filename", &T::Back_Image_Filename),
    {kSet, "Back_Image_Path", SettingType::String, &T::Back_Image_Path, 0, "background/", true,
     true},
    flag(kSet, "MediaPlayerMp3", &T::MediaPlayerMp3, false),
    flag(kSet, "TransparentMode", &T::TransparentMode, false),
    colour(kSet, "TransparentModeColor", &T::TransparentModeColor, 0),
    flag(kSet, "ShowSplash", &T::ShowSplash, false),
    text(kSet, "SplashImage", &T::SplashImage),
});

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const SettingKey> SettingKeys() {
    return kKeys;
}

// This is a linear search with an exact, case-sensitive comparison, so "imagesize" finds no row
// even though the file itself would match it, and the first row with the name wins.
const SettingKey* FindSettingKey(std::string_view name) {
    for (const SettingKey& key : kKeys) {
        if (key.name == name)
            return &key;
    }
    return nullptr;
}

// The data folder is used only for String rows whose default lives in it.
void ReadSettingKey(const ProfileFile& file, const SettingKey& key, std::string_view dataFolder,
                    TSaverSetting& record) {
    switch (key.type) {
        case SettingType::Boolean:
            record.*std::get<bool T::*>(key.field) =
                file.readBool(key.section, key.name, key.defaultNumber != 0);
            break;
        case SettingType::Integer:
        case SettingType::Colour:
            record.*std::get<std::int32_t T::*>(key.field) =
                file.readInteger(key.section, key.name, key.defaultNumber);
            break;
        case SettingType::Byte:
            // The cast keeps the low 8 bits: 300 is stored as 44, and -1 as 255.
            record.*std::get<std::uint8_t T::*>(key.field) = static_cast<std::uint8_t>(
                file.readInteger(key.section, key.name, key.defaultNumber));
            break;
        case SettingType::CaptionPosition: {
            // Only 1 through 5 are kept: 7 or -2 are stored as 0, and so is the default 0 of a
            // missing key.
            const std::int32_t value = file.readInteger(key.section, key.name, key.defaultNumber);
            record.*std::get<std::uint8_t T::*>(key.field) =
                value >= 1 && value <= 5 ? static_cast<std::uint8_t>(value) : 0;
            break;
        }
        case SettingType::String: {
            // The data folder is joined to the default by plain concatenation, so it must already
            // end in a separator.
            const std::string fallback =
                key.defaultInDataFolder ? std::string(dataFolder) + std::string(key.defaultText)
                                        : std::string(key.defaultText);
            record.*std::get<std::string T::*>(key.field) =
                file.readString(key.section, key.name, fallback);
            break;
        }
        case SettingType::EffectList:
            // The default text of the effect row is empty, so a missing key gives ParseEffectList
            // an empty string.
            record.*std::get<TEffectSet T::*>(key.field) =
                ParseEffectList(file.readString(key.section, key.name, key.defaultText));
            break;
    }
}

// The writer's result is passed back: false when the file refuses the write, for example when it
// is unreadable or the text would break a line.
bool WriteSettingKey(ProfileFile& file, const SettingKey& key, const TSaverSetting& record) {
    switch (key.type) {
        case SettingType::Boolean:
            return file.writeBool(key.section, key.name, record.*std::get<bool T::*>(key.field));
        case SettingType::Integer:
        case SettingType::Colour:
            return file.writeInteger(key.section, key.name,
                                     record.*std::get<std::int32_t T::*>(key.field));
        case SettingType::Byte:
        case SettingType::CaptionPosition:
            // The 8-bit field widens to int32, so it is written as 0 through 255.
            return file.writeInteger(key.section, key.name,
                                     record.*std::get<std::uint8_t T::*>(key.field));
        case SettingType::String:
            return file.writeString(key.section, key.name,
                                    record.*std::get<std::string T::*>(key.field));
        case SettingType::EffectList:
            // The effect list has no writer, so it falls through to the false below.
            break;  // never saved
    }
    return false;
}

}  // namespace settings
