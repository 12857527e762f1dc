#pragma once

#include <string_view>

#include "settings/saver_setting.h"

namespace settings {

// Reads an effect list: decimal style numbers, each followed by a comma ("3,17,150,"). A token
// that is no integer or lies outside 0..151 is skipped, and text after the last comma does
// not count.
TEffectSet ParseEffectList(std::string_view text);

}  // namespace settings
