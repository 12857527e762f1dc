#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Case folding for names that Windows compares without regard to case (settings sections and
// keys, registry keys, file masks). Only the letters A..Z fold; every other byte, including
// the bytes of multi-byte characters, compares as it is.
constexpr char toLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

inline std::string lowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = toLowerAscii(c);
    return result;
}

inline bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (toLowerAscii(a[i]) != toLowerAscii(b[i]))
            return false;
    }
    return true;
}

// <0, 0, >0 like strcmp, on the folded bytes taken as unsigned.
inline int compareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(toLowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(toLowerAscii(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace platform
