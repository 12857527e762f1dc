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

}  // namespace platform
