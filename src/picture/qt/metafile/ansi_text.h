#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace picture::metafile {

// 8-bit text of a record in the code page of its font's character set (Windows-1252 for the
// ANSI and default sets and any set this system cannot decode).
QString decodeAnsiText(const std::uint8_t* bytes, std::size_t length, int charSet);

}  // namespace picture::metafile
