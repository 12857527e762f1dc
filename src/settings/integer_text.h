#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace settings {

// The integer forms the settings accept: decimal with an optional sign, "$" followed by hex
// digits, "0x" or "0X" followed by hex digits. Hex values take up to 32 bits and wrap into
// the signed range ($FFFFFFFF is -1). Nothing else is an integer: no blanks, no empty digits,
// nothing outside the 32-bit range.
std::optional<std::int32_t> ParseSettingInteger(std::string_view text);

}  // namespace settings
