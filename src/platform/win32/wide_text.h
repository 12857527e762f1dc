#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// Paths and text cross the Windows API as UTF-16; inside the program they are UTF-8, as on
// Linux. Invalid UTF-8 converts with the system's replacement character (no such name exists,
// so a lookup fails cleanly).
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

}  // namespace platform::win32
