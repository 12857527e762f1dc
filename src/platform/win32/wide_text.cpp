/*
 * Converts between the program's UTF-8 and the UTF-16 of the Windows API in two calls each: the
 * first, without a buffer, asks for the needed length, and the second fills a string of exactly
 * that length.
 */
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform::win32 {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty())
        return {};
    // A failed length query gives 0, so the result is an empty string rather than an error.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr,
                              nullptr);
    return out;
}

}  // namespace platform::win32
