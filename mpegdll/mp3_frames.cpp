/*
 * Parses MPEG audio frame headers and builds the frame list of a whole file held in memory.
 * indexFrames skips an ID3v2 tag and finds the first header that a second one confirms. It then
 * follows the chain of frames with readFrameHeader, dropping a leading VBR information frame.
 * Frame sizes and sample counts come from the bitrate and rate tables.
 */
#include "mpegdll/mp3_frames.h"

#include <algorithm>
#include <cstring>

namespace mpegdll {
namespace {

// Kilobits per second by [version is MPEG-1 ? 0 : 1][layer - 1][index].
constexpr int kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
// Indexed by the header's rate bits. MPEG-2 halves these and MPEG-2.5 quarters them, so rate bits
// 0 give 22050 Hz and 11025 Hz.
constexpr int kRates[3] = {44100, 48000, 32000};

// The tag size is four syncsafe bytes of seven bits each. For example, 00 00 02 01 gives 2 * 128 +
// 1 = 257, so the tag is 267 bytes with its header, or 277 with a footer. A size byte with its top
// bit set means no tag, and nothing is skipped.
std::size_t id3v2Size(std::span<const std::uint8_t> file) {
    if (file.size() < 10 || std::memcmp(file.data(), "ID3", 3) != 0) return 0;
    std::size_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (file[i] & 0x80) return 0;
        size = (size << 7) | file[i];
    }
    const bool footer = (file[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

// Whether the frame at `frame` is a VBR information frame (no audio in it).
bool isInfoFrame(std::span<const std::uint8_t> frame, const FrameHeader& header) {
    // The Xing tag follows the side information, whose size depends on version and channels.
    const std::size_t side = header.version == 1 ? (header.channels == 1 ? 17 : 32)
                                                 : (header.channels == 1 ? 9 : 17);
    // tagAt also checks bounds, so a frame too short to hold the tag is simply not an info frame.
    const auto tagAt = [&](std::size_t at, const char* tag) {
        return at + 4 <= frame.size() && std::memcmp(frame.data() + at, tag, 4) == 0;
    };
    return tagAt(4 + side, "Xing") || tagAt(4 + side, "Info") || tagAt(36, "VBRI");
}

}  // namespace

std::optional<FrameHeader> readFrameHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xff || (bytes[1] & 0xe0) != 0xe0) return std::nullopt;
    const int versionBits = (bytes[1] >> 3) & 3;
    const int layerBits = (bytes[1] >> 1) & 3;
    const int bitrateIndex = bytes[2] >> 4;
    const int rateIndex = (bytes[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3) {
        return std::nullopt;
    }
    FrameHeader h;
    // Version bits 3, 2 and 0 give MPEG-1, MPEG-2 and MPEG-2.5. Layer bits 3, 2 and 1 give layers
    // 1, 2 and 3.
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    h.bitrateKbps = kBitrates[h.version == 1 ? 0 : 1][h.layer - 1][bitrateIndex];
    h.sampleRate = kRates[rateIndex] / (h.version == 1 ? 1 : h.version == 2 ? 2 : 4);
    // Channel mode 3 is mono; the other three modes carry two channels.
    h.channels = (bytes[3] >> 6) == 3 ? 1 : 2;
    h.padding = (bytes[2] & 2) != 0;
    const int pad = h.padding ? 1 : 0;
    if (h.layer == 1) {
        h.samples = 384;
        // Layer 1 counts in four-byte slots: 32 kbps at 32000 Hz gives (12 + pad) * 4 = 48 bytes
        // without padding.
        h.bytes = std::size_t((12 * h.bitrateKbps * 1000 / h.sampleRate + pad) * 4);
    } else {
        const bool lsf = h.layer == 3 && h.version != 1;
        h.samples = lsf ? 576 : 1152;
        // For MPEG-1 layer 3 at 128 kbps and 44100 Hz, 144 * 128000 / 44100 rounds down to 417
        // bytes, or 418 with padding.
        h.bytes = std::size_t((lsf ? 72 : 144) * h.bitrateKbps * 1000 / h.sampleRate + pad);
    }
    return h;
}

std::optional<FrameIndex> indexFrames(std::span<const std::uint8_t> file) {
    std::size_t at = std::min(id3v2Size(file), file.size());
    // The first frame: the first header followed by another of the same format (or by the
    // end), so that a stray sync pattern in a tag or junk is not taken for one.
    std::optional<FrameHeader> first;
    for (; at + 4 <= file.size(); ++at) {
        first = readFrameHeader(file.subspan(at));
        if (!first) continue;
        const std::size_t next = at + first->bytes;
        // A candidate whose frame would run past the end is dropped. So is one whose next header
        // differs in layer or rate.
        if (next > file.size()) { first.reset(); continue; }
        if (next == file.size()) break;
        const auto second = readFrameHeader(file.subspan(next));
        if (second && second->layer == first->layer && second->sampleRate == first->sampleRate)
            break;
        first.reset();
    }
    if (!first) return std::nullopt;
    FrameIndex index;
    index.first = *first;
    bool leading = true;
    while (at + 4 <= file.size()) {
        const auto h = readFrameHeader(file.subspan(at));
        if (!h || h->layer != first->layer || h->sampleRate != first->sampleRate ||
            h->channels != first->channels || at + h->bytes > file.size()) {
            break;
        }
        // Only the very first chained frame may be taken for an info frame; every later one is
        // indexed.
        if (!(leading && isInfoFrame(file.subspan(at, h->bytes), *h))) {
            index.offsets.push_back(at);
            index.sizes.push_back(h->bytes);
            index.samples += h->samples;
        }
        leading = false;
        at += h->bytes;
    }
    // A file whose only frame was an info frame has no audio and gives nullopt.
    if (index.offsets.empty()) return std::nullopt;
    return index;
}

}  // namespace mpegdll
