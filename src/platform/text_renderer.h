#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A font as a caption names it. `family` is a Windows family name ("MS Sans Serif", "Arial");
// the platform substitutes an installed face for it. `sizePoints` counts at 96 dots per inch
// (8 points = 11 pixels of em height, as on a Windows screen); `color` is 0x00BBGGRR (red in
// the low byte).
struct FontSpec {
    std::string family;
    int sizePoints = 8;
    std::uint32_t color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

struct TextExtent {
    int width = 0;   // advance width of the text
    int height = 0;  // the font's cell height (ascent + descent)
};

// 24-bit pixels to draw on: bytes blue, green, red, row 0 at the top, rows `stride` bytes
// apart.
struct PixelTarget24 {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

// Measures and draws single-line text. Text is 8-bit: UTF-8 when it is valid UTF-8, otherwise
// the Windows ANSI code page (1252), as settings written on Windows hold it.
class TextRenderer {
public:
    virtual TextExtent measureText(const FontSpec& font, std::string_view text) = 0;
    // Draws `text` with the top-left corner of its cell at (x, y), with a transparent
    // background; what falls outside the target is cut off.
    virtual void drawText(const PixelTarget24& target, int x, int y, const FontSpec& font,
                          std::string_view text) = 0;

protected:
    ~TextRenderer() = default;
};

}  // namespace platform
