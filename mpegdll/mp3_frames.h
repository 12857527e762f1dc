#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mpegdll {

// One MPEG audio frame header, decoded from its four bytes.
struct FrameHeader {
    int version = 0;        // 1 = MPEG-1, 2 = MPEG-2, 25 = MPEG-2.5
    int layer = 0;          // 1..3
    int bitrateKbps = 0;
    int sampleRate = 0;
    int channels = 0;
    bool padding = false;
    std::size_t bytes = 0;  // the whole frame, header included
    int samples = 0;        // per channel
};

// Reads the header at the start of `bytes`; nullopt when it is not a valid, decodable one
// (free-format and reserved values are refused).
std::optional<FrameHeader> readFrameHeader(std::span<const std::uint8_t> bytes);

// The audio frames of a whole file: an ID3v2 tag in front is skipped, and so is a leading
// Xing/Info/VBRI frame, which carries no audio. Frames must follow each other with the
// format of the first; the list stops at the first byte that breaks the chain (a trailing
// ID3v1 tag, junk, a cut frame).
struct FrameIndex {
    FrameHeader first;                 // the format of the track
    std::vector<std::size_t> offsets;  // of each audio frame
    std::vector<std::size_t> sizes;
    std::int64_t samples = 0;          // per channel, all frames
};
std::optional<FrameIndex> indexFrames(std::span<const std::uint8_t> file);

}  // namespace mpegdll
