#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace picture::gif {

// True when a GIF file holds its first image in full: a GIF87a or GIF89a header with a
// non-empty logical screen, well-formed blocks up to the first image descriptor, a non-empty
// frame, and LZW data (code size 2..8) that decodes to at least the frame's pixels without an
// invalid code before the data or its blocks end. A decoder given such a file defines every
// pixel of the first frame; one given a cut or damaged file may stop half way and show the
// rest blank, which the saver must not take for the picture.
bool firstImageComplete(std::span<const std::uint8_t> file);

// Where the first image lies on the logical screen, as its descriptor says (it may reach past
// the screen); nothing when the file has no readable first image descriptor.
struct FrameRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
std::optional<FrameRect> firstFrameRect(std::span<const std::uint8_t> file);

}  // namespace picture::gif
