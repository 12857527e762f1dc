#pragma once

#include <span>
#include <string_view>

namespace platform {

// Windows font families that captions and metafiles name, and the installed faces that stand in
// for them, best first. The faces come from Debian's font packages: Liberation and Croscore are
// metric-compatible with the Windows core fonts, Comic Neue follows Comic Sans MS, DejaVu
// covers the rest. "MS Sans Serif" and "Tahoma" are also registered under their own names from
// fonts-wine (see windowsFontFiles), so they match exactly where that package is installed.
struct FontSubstitution {
    std::string_view family;
    std::span<const std::string_view> substitutes;
};

// The face that draws emoji in colour, after the caption's own faces (fonts-noto-color-emoji):
// without it they come out as empty boxes or in one colour.
inline constexpr std::string_view kColorEmojiFace = "Noto Color Emoji";

// The whole table.
std::span<const FontSubstitution> fontSubstitutions();

// The stand-ins for one family, compared without regard to case; empty for a family that
// needs none (Linux families, or names the table does not know).
std::span<const std::string_view> fontSubstitutes(std::string_view family);

// Font files that carry Windows families under their own names, to be registered with the
// text renderer when present.
std::span<const std::string_view> windowsFontFiles();

}  // namespace platform
