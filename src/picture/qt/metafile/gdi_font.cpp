/*
 * Turns a GDI logical font into a Qt font, and measures how its em height relates to its cell
 * height. qtFontFor builds the family list, style hint, size and styles. emPerCellHeight builds a
 * font through qtFontFor at a fixed probe size and scales from that font's metrics.
 */
#include "picture/qt/metafile/gdi_font.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

#include "platform/font_substitutes.h"
#include "platform/qt/qt_fonts.h"

namespace picture::metafile {

QFont qtFontFor(const GdiFont& font, double emPixels) {
    platform::registerWindowsFonts();
    QStringList families;
    if (!font.faceName.isEmpty()) {
        families << font.faceName;
        const QByteArray face = font.faceName.toUtf8();
        // The substitutes follow the face name, so Qt tries them in that order. An empty face name
        // leaves Qt's default family.
        for (std::string_view s : platform::fontSubstitutes(std::string_view(face.constData(), face.size())))
            families << QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    QFont f;
    if (!families.isEmpty()) f.setFamilies(families);
    // Pitch in the low bits, family in the high nibble (FF_ROMAN 1, FF_SWISS 2, FF_MODERN 3,
    // FF_SCRIPT 4, FF_DECORATIVE 5).
    if ((font.pitchAndFamily & 3) == 1) {
        f.setStyleHint(QFont::Monospace);
    } else {
        // Reached for every pitch except fixed. For example, 0x12 shifts to 1 and gives a serif
        // hint.
        switch (font.pitchAndFamily >> 4) {
        case 1: f.setStyleHint(QFont::Serif); break;
        case 2: f.setStyleHint(QFont::SansSerif); break;
        case 3: f.setStyleHint(QFont::Monospace); break;
        case 4: f.setStyleHint(QFont::Cursive); break;
        case 5: f.setStyleHint(QFont::Decorative); break;
        default: f.setStyleHint(QFont::SansSerif); break;
        }
    }
    // Points at 96 dots per inch, so that fractional pixel sizes survive.
    f.setPointSizeF(std::max(emPixels, 0.5) * 72.0 / 96.0);
    // A weight of zero leaves Qt's default weight. Other weights are clamped into Qt's range of 1
    // to 1000.
    if (font.weight > 0) f.setWeight(QFont::Weight(std::clamp(font.weight, 1, 1000)));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    return f;
}

double emPerCellHeight(const GdiFont& font, const QPaintDevice* device) {
    constexpr double kProbe = 100;
    QFontMetricsF metrics(qtFontFor(font, kProbe), device);
    const double cell = metrics.ascent() + metrics.descent();
    // For example, an ascent plus descent of 115 at the 100-pixel probe gives 0.87. A cell of zero
    // height gives 1.
    return cell > 0 ? kProbe / cell : 1.0;
}

}  // namespace picture::metafile
