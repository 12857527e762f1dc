/*
 * Turns the 8-bit text of a metafile record into a QString, following the character set of the
 * selected font. decodeAnsiText takes one of three paths. Symbol fonts keep each byte as its
 * Latin-1 code point. A character set listed in codePageOf goes to QStringDecoder, if this Qt
 * build knows that code page. Every other set goes through decodeCp1252, which maps each byte
 * through its own table.
 */
#include "picture/qt/metafile/ansi_text.h"

#include <QStringDecoder>

namespace picture::metafile {
namespace {

// Windows-1252 at 0x80..0x9F (0 where the code page leaves a byte undefined: kept as is).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Maps a font's character-set number to a code page name that QStringDecoder may know; nullptr
// sends the text to the Windows-1252 path.
const char* codePageOf(int charSet) {
    switch (charSet) {
    case 77: return "macintosh";
    case 128: return "Shift_JIS";
    case 129: return "windows-949";
    case 134: return "GBK";
    case 136: return "Big5";
    case 161: return "windows-1253";
    case 162: return "windows-1254";
    case 163: return "windows-1258";
    case 177: return "windows-1255";
    case 178: return "windows-1256";
    case 186: return "windows-1257";
    case 204: return "windows-1251";
    case 222: return "windows-874";
    case 238: return "windows-1250";
    case 255: return "IBM437";
    default: return nullptr;
    }
}

QString decodeCp1252(const std::uint8_t* bytes, std::size_t length) {
    // Every byte gives one UTF-16 unit, so the string is sized once and filled in place. Bytes
    // below 0x80 and from 0xA0 up keep their value.
    QString text(qsizetype(length), Qt::Uninitialized);
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = bytes[i];
        text[qsizetype(i)] = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

}  // namespace

QString decodeAnsiText(const std::uint8_t* bytes, std::size_t length, int charSet) {
    if (charSet == 2) {  // symbol fonts: the bytes are glyph positions
        return QString::fromLatin1(reinterpret_cast<const char*>(bytes), qsizetype(length));
    }
    if (const char* codePage = codePageOf(charSet)) {
        QStringDecoder decoder(codePage);
        // A name this Qt build cannot decode falls through to the Windows-1252 path instead of
        // failing.
        if (decoder.isValid())
            return decoder.decode(QByteArrayView(reinterpret_cast<const char*>(bytes),
                                                 qsizetype(length)));
    }
    return decodeCp1252(bytes, length);
}

}  // namespace picture::metafile
