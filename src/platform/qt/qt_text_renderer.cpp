/*
 * Measures and draws caption text through Qt. Each call turns the font spec into a QFont through
 * qtFont, using the renderer's pixel scale, and turns the 8-bit text into a QString through
 * decodeText. It then either asks QFontMetrics for the extent or paints the string onto the
 * caller's rows, which are wrapped as an image.
 */
#include "platform/qt/qt_text_renderer.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringDecoder>

#include "platform/qt/qt_fonts.h"

namespace platform {

namespace {

// Code page 1252 at 0x80..0x9f (0 where it has no character); the rest is ISO 8859-1.
constexpr char16_t kCp1252High[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178,
};

}  // namespace

QString decodeText(std::string_view text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = utf8(QByteArrayView(text.data(), qsizetype(text.size())));
    // The stateless decoder reports any invalid or truncated sequence through hasError. Only then
    // is the text read again, byte by byte, as code page 1252.
    if (!utf8.hasError())
        return decoded;
    QString result;
    result.reserve(qsizetype(text.size()));
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        char16_t unit = byte;
        // Bytes below 0x80, and from 0xa0 up, keep their value as the code point. The 0x80..0x9f
        // entries that have no character become '?'.
        if (byte >= 0x80 && byte < 0xa0)
            unit = kCp1252High[byte - 0x80] ? kCp1252High[byte - 0x80] : u'?';
        result.append(QChar(unit));
    }
    return result;
}

TextExtent QtTextRenderer::measureText(const FontSpec& font, std::string_view text) {
    const QFontMetrics metrics(qtFont(font, m_pixelScale));
    // The width is the advance of the whole decoded string, and the height is the font's line
    // height, not a tight bound around the glyphs.
    return {metrics.horizontalAdvance(decodeText(text)), metrics.height()};
}

void QtTextRenderer::drawText(const PixelTarget24& target, int x, int y, const FontSpec& font,
                              std::string_view text) {
    if (!target.pixels || target.width <= 0 || target.height <= 0 || text.empty())
        return;
    QImage image(target.pixels, target.width, target.height, target.stride, QImage::Format_BGR888);
    const QFont qfont = qtFont(font, m_pixelScale);
    QPainter painter(&image);
    painter.setFont(qfont);
    // The low byte of font.color is taken as red, the next byte as green and the third as blue.
    painter.setPen(
        QColor(int(font.color & 0xff), int(font.color >> 8 & 0xff), int(font.color >> 16 & 0xff)));
    // The cell's top-left corner is given; Qt draws from the baseline.
    painter.drawText(QPoint(x, y + QFontMetrics(qfont).ascent()), decodeText(text));
}

}  // namespace platform
