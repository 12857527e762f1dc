#include "platform/qt/qt_fonts.h"

#include <QFile>
#include <QFontDatabase>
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
            if (QFile::exists(path)) QFontDatabase::addApplicationFont(path);
        }
        for (const FontSubstitution& entry : fontSubstitutions()) {
            QStringList substitutes;
            for (std::string_view face : entry.substitutes) substitutes << toQString(face);
            QFont::insertSubstitutions(toQString(entry.family), substitutes);
        }
    });
}

QFont qtFont(const FontSpec& spec) {
    registerWindowsFonts();
    QFont font;
    font.setFamilies({QString::fromStdString(spec.family)});
    // Windows sizes a font of n points on a 96-dpi screen at an em height of
    // MulDiv(n, 96, 72) pixels; a size of 0 or less falls back to the default 8 points.
    const int points = spec.sizePoints > 0 ? spec.sizePoints : 8;
    font.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    return font;
}

}  // namespace platform
