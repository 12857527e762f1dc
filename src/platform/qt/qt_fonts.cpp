#include "platform/qt/qt_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

#include <cmath>
#include <mutex>

#include "platform/font_substitutes.h"

namespace platform {

namespace {

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

void registerWindowsFonts() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (std::string_view file : windowsFontFiles()) {
            const QString path = toQString(file);
            if (QFile::exists(path))
                QFontDatabase::addApplicationFont(path);
        }
        for (const FontSubstitution& entry : fontSubstitutions()) {
            QStringList substitutes;
            for (std::string_view face : entry.substitutes)
                substitutes << toQString(face);
            QFont::insertSubstitutions(toQString(entry.family), substitutes);
        }
    });
}

QFont qtFont(const FontSpec& spec, double pixelScale) {
    registerWindowsFonts();
    QFont font;
    font.setFamilies({QString::fromStdString(spec.family)});
    // Windows sizes a font of n points on a 96-dpi screen at an em height of
    // MulDiv(n, 96, 72) pixels, and a scaled desktop has that many dots per inch times its
    // scale; a size of 0 or less falls back to the default 8 points.
    const int points = spec.sizePoints > 0 ? spec.sizePoints : 8;
    const int em = std::max(1, int(std::lround(points * 96.0 / 72.0 * pixelScale)));
    font.setPixelSize(em);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);

    // A bitmap face comes in fixed cell heights only (fonts-wine's "MS Sans Serif" in the
    // 13-pixel cell of Windows' 8 points). Keep it where its cell is that of the requested em
    // (a Windows cell is about 1.2 em high); at other sizes the scalable stand-ins look right.
    const QString family = QFontInfo(font).family();
    if (!QFontDatabase::isScalable(family)) {
        const int cell = QFontMetrics(font).height();
        const auto substitutes = fontSubstitutes(spec.family);
        if (std::abs(cell - 1.2 * em) > 1.5 && !substitutes.empty()) {
            QStringList faces;
            for (std::string_view face : substitutes)
                faces << toQString(face);
            font.setFamilies(faces);
        }
    }
    // Emoji the face lacks come from the colour emoji face. It follows the face matched so far,
    // so that it never stands in for a family that is not installed.
    font.setFamilies({QFontInfo(font).family(), toQString(kColorEmojiFace)});
    return font;
}

}  // namespace platform
