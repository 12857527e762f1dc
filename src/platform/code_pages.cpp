/*
 * Converts text between Windows code pages, UTF-8 and UTF-16, and names code pages. UTF-8 and code
 * page 1252 are handled here by hand, with kCp1252High covering bytes 0x80..0x9F; the other code
 * pages in kCodePages go to the system conversions by their iconv names. codePointsOf decodes only
 * text that isValidUtf8 has accepted, so its own loop needs no checks. codePageNamed maps a
 * person's or detector's charset name to a code page number, and codePageTitle labels a number for
 * display.
 */
#include "platform/code_pages.h"

#include <algorithm>
#include <cstdint>

#include "platform/ascii_case.h"
#include "platform/code_page_conversion.h"

namespace platform {
namespace {

// Encodes one code point in one to four bytes: 0xE9, for example, becomes C3 A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Code page 1252 at 0x80..0x9F; 0 marks the bytes it leaves undefined.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// One row of kCodePages. script is shown by codePageTitle and is null only for UTF-8, which
// codePageTitle handles before reading it.
struct CodePageInfo {
    int number;
    const char* iconvName;
    const char* script;
};

// The Windows ANSI code pages, and UTF-8.
constexpr CodePageInfo kCodePages[] = {
    {874, "CP874", "Thai"},
    {932, "CP932", "Japanese, Shift-JIS"},
    {936, "GBK", "Simplified Chinese, GBK"},
    {949, "CP949", "Korean"},
    {950, "BIG5", "Traditional Chinese, Big5"},
    {1250, "CP1250", "Central European"},
    {1251, "CP1251", "Cyrillic"},
    {1252, "CP1252", "Western European"},
    {1253, "CP1253", "Greek"},
    {1254, "CP1254", "Turkish"},
    {1255, "CP1255", "Hebrew"},
    {1256, "CP1256", "Arabic"},
    {1257, "CP1257", "Baltic"},
    {1258, "CP1258", "Vietnamese"},
    {kUtf8CodePage, "UTF-8", nullptr},
};

// A linear search that returns null for a number not in kCodePages.
const CodePageInfo* codePageInfo(int number) {
    for (const CodePageInfo& info : kCodePages) {
        if (info.number == number)
            return &info;
    }
    return nullptr;
}

// Charset names (as detectors and people write them, in lower case) of other encodings of a
// script, and the Windows code page that a file of that script written on Windows is in.
constexpr std::pair<std::string_view, int> kCharsetNames[] = {
    {"utf-8", kUtf8CodePage},  {"utf8", kUtf8CodePage},   {"shift_jis", 932},
    {"shift-jis", 932},        {"sjis", 932},             {"windows-31j", 932},
    {"ms_kanji", 932},         {"gbk", 936},              {"gb2312", 936},
    {"gb18030", 936},          {"euc-cn", 936},           {"big5", 950},
    {"big-5", 950},            {"euc-kr", 949},           {"uhc", 949},
    {"tis-620", 874},          {"iso-8859-11", 874},      {"ascii", 1252},
    {"us-ascii", 1252},        {"iso-8859-1", 1252},      {"iso-8859-15", 1252},
    {"latin1", 1252},          {"iso-8859-2", 1250},      {"ibm852", 1250},
    {"mac-centraleurope", 1250}, {"iso-8859-5", 1251},    {"koi8-r", 1251},
    {"koi8-u", 1251},          {"ibm866", 1251},          {"ibm855", 1251},
    {"mac-cyrillic", 1251},    {"maccyrillic", 1251},     {"iso-8859-7", 1253},
    {"iso-8859-9", 1254},      {"iso-8859-8", 1255},      {"iso-8859-6", 1256},
    {"iso-8859-13", 1257},     {"iso-8859-4", 1257},
};

// Code points of UTF-8 text; nothing when it is not valid UTF-8.
std::optional<std::u32string> codePointsOf(std::string_view utf8) {
    // Validation first lets the decoding loop trust every length and continuation byte.
    if (!isValidUtf8(utf8))
        return std::nullopt;
    std::u32string points;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = std::uint8_t(utf8[i]);
        // For lead 0xE2 the length is 3 and the mask is 0x7F >> 3 = 0x0F, so c starts at 2 and
        // takes six bits from each of the next two bytes.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (std::uint8_t(utf8[i + k]) & 0x3F);
        points += c;
        i += length;
    }
    return points;
}

std::optional<std::string> utf8ToCp1252(std::string_view utf8) {
    const std::optional<std::u32string> points = codePointsOf(utf8);
    if (!points)
        return std::nullopt;
    std::string out;
    out.reserve(points->size());
    for (const char32_t c : *points) {
        // ASCII, 0xA0..0xFF and the undefined 0x80..0x9F positions map to the byte of the same
        // value. Any other code point must be found in the table, or the whole conversion fails.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) ||
            (c >= 0x80 && c < 0xA0 && kCp1252High[c - 0x80] == 0)) {
            out += char(c);
            continue;
        }
        const auto* found = std::find(std::begin(kCp1252High), std::end(kCp1252High), c);
        if (found == std::end(kCp1252High))
            return std::nullopt;
        // The position found in the table, offset by 0x80, is the byte.
        out += char(0x80 + (found - std::begin(kCp1252High)));
    }
    return out;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = std::uint8_t(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t c = 0;
        char32_t smallest = 0;
        // Lead bytes 0x80..0xBF and 0xF8..0xFF match no pattern and are refused.
        if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, smallest = 0x10000;
        } else {
            return false;
        }
        if (bytes.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = std::uint8_t(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        // Refuses overlong forms (C0 80 decodes to 0, under 0x80), values past U+10FFFF and
        // surrogate halves.
        if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::optional<std::string> gbkToUtf8(std::string_view bytes) {
    return charsetToUtf8(bytes, 936, "GBK");
}

// Never fails: each byte becomes one code point, through the table for the defined bytes
// 0x80..0x9F and as its own value otherwise.
std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char byte : bytes) {
        const auto b = std::uint8_t(byte);
        if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80] != 0) {
            appendUtf8(out, kCp1252High[b - 0x80]);
        } else {
            appendUtf8(out, b);
        }
    }
    return out;
}

std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    // An odd byte count cannot be whole 16-bit units.
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(bytes.size());
    auto unitAt = [&](std::size_t i) {
        const auto first = std::uint8_t(bytes[i]);
        const auto second = std::uint8_t(bytes[i + 1]);
        return bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const char16_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate needs a following unit, so i + 3 must be inside the input; with
            // four bytes and i = 0, the pair is read.
            if (i + 3 >= bytes.size())
                return std::nullopt;
            const char16_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
            // Skips the low unit, and the loop step skips the high one.
            i += 2;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // A low surrogate with no high one before it is refused.
            return std::nullopt;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::optional<std::string> utf8ToUtf16le(std::string_view utf8) {
    const std::optional<std::u32string> points = codePointsOf(utf8);
    if (!points)
        return std::nullopt;
    std::string out;
    out.reserve(points->size() * 2);
    const auto put = [&out](char32_t unit) {
        out += char(unit & 0xFF);
        out += char(unit >> 8);
    };
    for (const char32_t c : *points) {
        // For 0x1F600, subtracting 0x10000 leaves 0xF600, which gives D83D and DE00; each is
        // written low byte first.
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

std::optional<std::string> codePageToUtf8(std::string_view bytes, int codePage) {
    // UTF-8 passes through unchanged once validated, and 1252 is converted here without iconv.
    if (codePage == kUtf8CodePage)
        return isValidUtf8(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
    if (codePage == 1252)
        return cp1252ToUtf8(bytes);
    const CodePageInfo* info = codePageInfo(codePage);
    if (!info)
        return std::nullopt;
    return charsetToUtf8(bytes, info->number, info->iconvName);
}

std::optional<std::string> utf8ToCodePage(std::string_view utf8, int codePage) {
    if (codePage == kUtf8CodePage)
        return isValidUtf8(utf8) ? std::optional<std::string>(utf8) : std::nullopt;
    if (codePage == 1252)
        return utf8ToCp1252(utf8);
    const CodePageInfo* info = codePageInfo(codePage);
    // Validated here, so the system conversion receives only well-formed UTF-8.
    if (!info || !isValidUtf8(utf8))
        return std::nullopt;
    return utf8ToCharset(utf8, info->number, info->iconvName);
}

std::optional<int> codePageNamed(std::string_view name) {
    const std::string lower = lowerAscii(name);
    std::string_view number = lower;
    // Strips at most one prefix, trying "windows-" first: "Windows-1252" becomes 1252 and "CP936"
    // becomes 936.
    for (std::string_view prefix : {"windows-", "cp"}) {
        if (number.starts_with(prefix)) {
            number.remove_prefix(prefix.size());
            break;
        }
    }
    // At most five digits keeps stoi within int. A number not in kCodePages returns nothing
    // instead of trying the names.
    if (!number.empty() && number.size() <= 5 &&
        std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int value = std::stoi(std::string(number));
        if (codePageInfo(value))
            return value;
        return std::nullopt;
    }
    // Names compare in lower case, so "Shift_JIS" finds 932; an unknown name gives nothing.
    for (const auto& [charset, codePage] : kCharsetNames) {
        if (charset == lower)
            return codePage;
    }
    return std::nullopt;
}

std::string codePageTitle(int codePage) {
    const CodePageInfo* info = codePageInfo(codePage);
    // UTF-8 is checked before info because its row has no script. An unknown number such as 437
    // shows as "437", while 1251 gives "1251 (Cyrillic)".
    if (codePage == kUtf8CodePage)
        return "UTF-8";
    if (!info)
        return std::to_string(codePage);
    return std::to_string(codePage) + " (" + info->script + ")";
}

}  // namespace platform
