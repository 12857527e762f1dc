/*
 * Maps Windows font family names to free fonts that stand in for them, and lists fixed paths of
 * Windows font files. Each family's substitutes are one constant array, and the table pairs each
 * family with one of these arrays. Lookups scan the table case-insensitively.
 */
#include "platform/font_substitutes.h"

#include <array>

#include "platform/ascii_case.h"

namespace platform {

namespace {

using namespace std::string_view_literals;

constexpr std::array kSans{"Liberation Sans"sv, "Arimo"sv, "DejaVu Sans"sv};
constexpr std::array kSerif{"Liberation Serif"sv, "Tinos"sv, "DejaVu Serif"sv};
constexpr std::array kMono{"Liberation Mono"sv, "Cousine"sv, "DejaVu Sans Mono"sv};
// Narrow text falls back to the regular-width Sans families when the narrow one is absent.
constexpr std::array kNarrow{"Liberation Sans Narrow"sv, "Liberation Sans"sv, "DejaVu Sans"sv};
constexpr std::array kComic{"Comic Neue"sv, "DejaVu Sans"sv};
constexpr std::array kWideSans{"DejaVu Sans"sv, "Liberation Sans"sv};
constexpr std::array kWideSerif{"DejaVu Serif"sv, "Liberation Serif"sv};
constexpr std::array kWideMono{"DejaVu Sans Mono"sv, "Liberation Mono"sv};

// The table and its lists are constexpr namespace objects, so the spans handed out stay valid for
// the whole program.
constexpr std::array kTable{
    FontSubstitution{"MS Sans Serif", kSans},
    FontSubstitution{"Microsoft Sans Serif", kSans},
    FontSubstitution{"Arial", kSans},
    FontSubstitution{"Helvetica", kSans},
    FontSubstitution{"Arial Narrow", kNarrow},
    FontSubstitution{"MS Serif", kSerif},
    FontSubstitution{"Times New Roman", kSerif},
    FontSubstitution{"Times", kSerif},
    FontSubstitution{"Courier New", kMono},
    FontSubstitution{"Courier", kMono},
    FontSubstitution{"Comic Sans MS", kComic},
    FontSubstitution{"Verdana", kWideSans},
    FontSubstitution{"Tahoma", kWideSans},
    FontSubstitution{"Trebuchet MS", kWideSans},
    FontSubstitution{"Segoe UI", kWideSans},
    FontSubstitution{"Georgia", kWideSerif},
    FontSubstitution{"Lucida Console", kWideMono},
    FontSubstitution{"System", kWideSans},
};

constexpr std::array kWindowsFontFiles{
    "/usr/share/wine/fonts/ms_sans_serif.ttf"sv,
    "/usr/share/wine/fonts/tahoma.ttf"sv,
    "/usr/share/wine/fonts/tahomabd.ttf"sv,
};

}  // namespace

std::span<const FontSubstitution> fontSubstitutions() {
    return kTable;
}

std::span<const std::string_view> fontSubstitutes(std::string_view family) {
    // This is a linear scan that returns the first match, with letter case ignored: "arial" and
    // "ARIAL" both give kSans.
    for (const FontSubstitution& entry : kTable) {
        if (equalsNoCase(entry.family, family))
            return entry.substitutes;
    }
    // An unlisted family, such as "Wingdings", gets an empty span.
    return {};
}

// The paths are fixed, and nothing here checks that the files exist.
std::span<const std::string_view> windowsFontFiles() {
    return kWindowsFontFiles;
}

}  // namespace platform
