#include "platform/code_page_conversion.h"

#include <windows.h>

#include "platform/code_pages.h"

namespace platform {
namespace {

// MB_ERR_INVALID_CHARS and WC_NO_BEST_FIT_CHARS with a default-character check refuse what the
// code page cannot hold, as the exact conversion the callers expect.
std::optional<std::wstring> toWide(std::string_view bytes, UINT codePage) {
    if (bytes.empty())
        return std::wstring();
    const int n = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                        int(bytes.size()), nullptr, 0);
    if (n <= 0)
        return std::nullopt;
    std::wstring out(std::size_t(n), L'\0');
    ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()),
                          out.data(), n);
    return out;
}

std::optional<std::string> fromWide(const std::wstring& wide, UINT codePage) {
    if (wide.empty())
        return std::string();
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* defaultFlag = utf8 ? nullptr : &usedDefault;
    const int n = ::WideCharToMultiByte(codePage, flags, wide.data(), int(wide.size()), nullptr,
                                        0, nullptr, defaultFlag);
    if (n <= 0 || usedDefault)
        return std::nullopt;
    std::string out(std::size_t(n), '\0');
    ::WideCharToMultiByte(codePage, flags, wide.data(), int(wide.size()), out.data(), n, nullptr,
                          defaultFlag);
    return out;
}

}  // namespace

std::optional<std::string> charsetToUtf8(std::string_view bytes, int codePage, const char*) {
    const std::optional<std::wstring> wide = toWide(bytes, UINT(codePage));
    return wide ? fromWide(*wide, CP_UTF8) : std::nullopt;
}

std::optional<std::string> utf8ToCharset(std::string_view utf8, int codePage, const char*) {
    const std::optional<std::wstring> wide = toWide(utf8, CP_UTF8);
    return wide ? fromWide(*wide, UINT(codePage)) : std::nullopt;
}

// Windows has no charset detector the saver could rely on (MLang's guesses differ between
// versions): nothing is detected, and the callers fall back to their default code page.
std::string detectCharset(std::string_view) {
    return {};
}

}  // namespace platform
