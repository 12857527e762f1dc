#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace picture::ico {

// The bits per pixel of each image of an icon file, in directory order, as its own data says
// (the bitmap header's bit count, or a PNG image's bit depth times its channels); the
// directory's count where the data says nothing readable, and 0 where neither does. Empty
// when the file is not an icon directory.
std::vector<int> imageBitDepths(std::span<const std::uint8_t> file);

}  // namespace picture::ico
