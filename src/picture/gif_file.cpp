#include "picture/gif_file.h"

#include <array>
#include <cstddef>

namespace picture::gif {

namespace {

// Reads the bytes of a chain of data sub-blocks (a length byte, then that many bytes; a zero
// length ends the chain) as one stream.
class SubBlockReader {
public:
    SubBlockReader(std::span<const std::uint8_t> file, std::size_t at) : m_file(file), m_at(at) {}

    // The next byte of the stream; false at the chain's end or the file's.
    bool next(std::uint8_t& byte) {
        while (m_left == 0) {
            if (m_ended || m_at >= m_file.size())
                return false;
            m_left = m_file[m_at++];
            if (m_left == 0) {
                m_ended = true;
                return false;
            }
        }
        if (m_at >= m_file.size())
            return false;
        byte = m_file[m_at++];
        --m_left;
        return true;
    }

private:
    std::span<const std::uint8_t> m_file;
    std::size_t m_at;
    std::size_t m_left = 0;
    bool m_ended = false;
};

// Skips a chain of sub-blocks starting at `at`; the position after its terminator, or 0 when
// the file ends first.
std::size_t skipSubBlocks(std::span<const std::uint8_t> file, std::size_t at) {
    while (at < file.size()) {
        const std::size_t length = file[at];
        if (length == 0)
            return at + 1;
        at += 1 + length;
    }
    return 0;
}

// Walks the LZW codes of one image: true when they yield `pixels` pixels with every code
// valid (a code may name at most the entry that is about to be made).
bool lzwYields(SubBlockReader& data, int minCodeSize, std::uint64_t pixels) {
    constexpr int kMaxCodes = 4096;
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    std::array<std::uint32_t, kMaxCodes> length{};
    for (int i = 0; i < clear; ++i)
        length[i] = 1;

    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    int previous = -1;
    std::uint64_t produced = 0;
    std::uint32_t bits = 0;
    int bitCount = 0;
    while (produced < pixels) {
        while (bitCount < codeSize) {
            std::uint8_t byte;
            if (!data.next(byte))
                return false;
            bits |= std::uint32_t(byte) << bitCount;
            bitCount += 8;
        }
        const int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;

        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            return false;
        if (previous < 0) {
            if (code > clear)
                return false;
            produced += 1;
            previous = code;
            continue;
        }
        std::uint32_t run;
        if (code < next) {
            run = length[code];
        } else if (code == next && next < kMaxCodes) {
            run = length[previous] + 1;
        } else {
            return false;
        }
        produced += run;
        if (next < kMaxCodes) {
            length[next] = length[previous] + 1;
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        previous = code;
    }
    return true;
}

// The position of the first image descriptor's 0x2c, past the header, the global colour table
// and any extensions; 0 when the file is not a GIF with a non-empty logical screen or ends
// (or holds anything else) before it.
std::size_t firstDescriptor(std::span<const std::uint8_t> file) {
    constexpr std::size_t kScreenEnd = 13;
    if (file.size() < kScreenEnd)
        return 0;
    const bool signature = file[0] == 'G' && file[1] == 'I' && file[2] == 'F' && file[3] == '8' &&
                           (file[4] == '7' || file[4] == '9') && file[5] == 'a';
    if (!signature)
        return 0;
    const int screenWidth = file[6] | file[7] << 8;
    const int screenHeight = file[8] | file[9] << 8;
    if (screenWidth == 0 || screenHeight == 0)
        return 0;
    std::size_t at = kScreenEnd;
    if (file[10] & 0x80)
        at += 3 * (std::size_t(2) << (file[10] & 7));

    while (at < file.size()) {
        const std::uint8_t block = file[at];
        if (block == 0x21) {  // extension: label, then sub-blocks
            if (file.size() - at < 2)
                return 0;
            at = skipSubBlocks(file, at + 2);
            if (at == 0)
                return 0;
        } else if (block == 0x2c) {  // image descriptor
            return file.size() - at < 10 ? 0 : at;
        } else {  // the trailer, or anything else, before the first image
            return 0;
        }
    }
    return 0;
}

}  // namespace

bool firstImageComplete(std::span<const std::uint8_t> file) {
    std::size_t at = firstDescriptor(file);
    if (at == 0)
        return false;
    const int width = file[at + 5] | file[at + 6] << 8;
    const int height = file[at + 7] | file[at + 8] << 8;
    const std::uint8_t flags = file[at + 9];
    if (width == 0 || height == 0)
        return false;
    at += 10;
    if (flags & 0x80)
        at += 3 * (std::size_t(2) << (flags & 7));
    if (at >= file.size())
        return false;
    const int minCodeSize = file[at];
    if (minCodeSize < 2 || minCodeSize > 8)
        return false;
    SubBlockReader data(file, at + 1);
    return lzwYields(data, minCodeSize, std::uint64_t(width) * std::uint64_t(height));
}

std::optional<FrameRect> firstFrameRect(std::span<const std::uint8_t> file) {
    const std::size_t at = firstDescriptor(file);
    if (at == 0)
        return std::nullopt;
    return FrameRect{file[at + 1] | file[at + 2] << 8, file[at + 3] | file[at + 4] << 8,
                     file[at + 5] | file[at + 6] << 8, file[at + 7] | file[at + 8] << 8};
}

}  // namespace picture::gif
