#pragma once

#include <string>

#include "raster/color.h"

namespace transition {

// A font as the control holds it for its caption. The initial values are the window
// framework's default font: "MS Sans Serif", 8 points, black, no styles.
struct TFont {
    std::string name = "MS Sans Serif";
    int size = 8;  // points, at 96 dots per inch
    raster::ColorRef color = 0x000000;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    friend bool operator==(const TFont&, const TFont&) = default;
};

}  // namespace transition
