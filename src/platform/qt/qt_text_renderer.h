#pragma once

#include <QString>

#include "platform/text_renderer.h"

namespace platform {

// Text through Qt's painter on the caller's 24-bit rows (wrapped as a BGR888 image, so nothing
// is copied). Fonts go through qtFont: Windows families are substituted, sizes are counted as
// on a 96-dpi screen times the pixel scale (the desktop's scale: the text is drawn in device
// pixels). Needs the QGuiApplication.
class QtTextRenderer final : public TextRenderer {
public:
    void setPixelScale(double scale) { m_pixelScale = scale > 0 ? scale : 1.0; }

    TextExtent measureText(const FontSpec& font, std::string_view text) override;
    void drawText(const PixelTarget24& target, int x, int y, const FontSpec& font,
                  std::string_view text) override;

private:
    double m_pixelScale = 1.0;
};

// 8-bit text as a QString: UTF-8 when it is valid UTF-8, else Windows code page 1252.
QString decodeText(std::string_view text);

}  // namespace platform
