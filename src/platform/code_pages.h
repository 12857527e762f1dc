#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Conversions of 8-bit text written on Windows into UTF-8.

// True when `bytes` is well-formed UTF-8: shortest forms only, no surrogates, nothing above
// U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Text in the Chinese code page 936 (GBK, a superset of GB2312), or nothing when the bytes are
// not a complete, valid GBK sequence.
std::optional<std::string> gbkToUtf8(std::string_view bytes);

// Text in Windows code page 1252. Every byte has a character: the five bytes the code page
// leaves undefined become the C1 controls of the same value, as Windows converts them.
std::string cp1252ToUtf8(std::string_view bytes);

// Text in UTF-16 (little- or big-endian, without its byte-order mark); nothing when it has an
// odd length or an unpaired surrogate.
std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian);

// UTF-8 text as UTF-16LE (without a byte-order mark); nothing when it is not valid UTF-8.
std::optional<std::string> utf8ToUtf16le(std::string_view utf8);

// Windows code pages by number. 65001 stands for UTF-8.
inline constexpr int kUtf8CodePage = 65001;
inline constexpr int kDefaultCodePage = 1252;

// Text in the code page as UTF-8, and back; nothing when the bytes are not valid in the code
// page (or, back, when the text is no valid UTF-8 or holds a character the code page lacks).
// Code page 1252 decodes every byte (see cp1252ToUtf8) and encodes those characters back.
std::optional<std::string> codePageToUtf8(std::string_view bytes, int codePage);
std::optional<std::string> utf8ToCodePage(std::string_view utf8, int codePage);

// The Windows code page a name stands for: the number alone ("1251"), "cp" or "windows-"
// and the number, or a charset name such as "UTF-8", "Shift_JIS", "GBK", "GB18030",
// "ISO-8859-5", "KOI8-R" (the Windows code page of the same script). Letters in any case;
// nothing for a name of no code page this saver reads.
std::optional<int> codePageNamed(std::string_view name);

// "1251 (Cyrillic)", "UTF-8": a code page as people know it.
std::string codePageTitle(int codePage);

// The charset that a text-encoding detector (uchardet) reads `bytes` in, by its name
// ("WINDOWS-1251", "SHIFT_JIS"); empty when it finds none.
std::string detectCharset(std::string_view bytes);

}  // namespace platform
