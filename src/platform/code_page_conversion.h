#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The system's own conversions between a code page and UTF-8, below codePageToUtf8 and
// utf8ToCodePage. A code page is named by its Windows number and by its iconv charset name;
// each system uses the one it knows. Nothing when a sequence is invalid, incomplete or has no
// equivalent.
std::optional<std::string> charsetToUtf8(std::string_view bytes, int codePage,
                                         const char* charset);
std::optional<std::string> utf8ToCharset(std::string_view utf8, int codePage,
                                         const char* charset);

}  // namespace platform
