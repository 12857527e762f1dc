#pragma once

#include "platform/text_renderer.h"

namespace platform {

// Caption text measured and drawn by GDI with the system's own fonts, onto our 24-bit
// bitmaps: the piece of the bitmap under the text goes into a DIB section, GDI draws on it
// with a transparent background, and the piece comes back. Sizes are points, at 96 dots per
// inch unless the display's scale says otherwise.
class GdiTextRenderer final : public TextRenderer {
public:
    TextExtent measureText(const FontSpec& font, std::string_view text) override;
    void drawText(const PixelTarget24& target, int x, int y, const FontSpec& font,
                  std::string_view text) override;
    // The display's dots per inch (96 at 100 %, 192 at 200 %): captions grow with the scale.
    void setDotsPerInch(int dotsPerInch) { m_dotsPerInch = dotsPerInch > 0 ? dotsPerInch : 96; }

private:
    int m_dotsPerInch = 96;
};

}  // namespace platform
