#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "settings/profile_file.h"
#include "settings/saver_setting.h"

namespace settings {

enum class SettingType {
    Boolean,          // written "1"/"0"; read as an integer, non-zero true
    Integer,          // 32-bit, written in decimal
    Byte,             // an integer kept as its low 8 bits
    CaptionPosition,  // a byte that only holds 1..5; any other integer reads as 0
    Colour,           // an integer in the Windows colour layout
    String,           // stored as it is
    EffectList,       // "3,17,150," read with ParseEffectList
};

using SettingField = std::variant<bool TSaverSetting::*, std::int32_t TSaverSetting::*,
                                  std::uint8_t TSaverSetting::*, std::string TSaverSetting::*,
                                  TEffectSet TSaverSetting::*>;

struct SettingKey {
    std::string_view section;
    std::string_view name;
    SettingType type;
    SettingField field;
    std::int32_t defaultNumber = 0;    // the default of every numeric type (booleans 0/1)
    std::string_view defaultText;      // the default of strings and effect lists
    bool defaultInDataFolder = false;  // the default is DataFolder + defaultText
    bool saved = true;                 // written by SaveSettings
};

// Every key of the sections "Set" and "Caption", in the order SaveSettings writes them; the
// keys it does not write stand where ReadSettings first meets them. Reading has no effect
// beyond the record, so the writing order is the one that shows: a key missing from the file
// is appended in this order.
std::span<const SettingKey> SettingKeys();
const SettingKey* FindSettingKey(std::string_view name);

// Reads one key into its field of `record`; a missing key or a value that does not fit the
// type gives the key's default. `dataFolder` completes defaults that lie in the data folder.
void ReadSettingKey(const ProfileFile& file, const SettingKey& key, std::string_view dataFolder,
                    TSaverSetting& record);
// Writes one key from `record` in its stored form; false when the write failed.
bool WriteSettingKey(ProfileFile& file, const SettingKey& key, const TSaverSetting& record);

}  // namespace settings
