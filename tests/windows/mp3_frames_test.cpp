// The library's own MP3 frame reader: header fields from their bits, and the frame chain of a
// file behind an ID3v2 tag, without its Xing frame, ending before an ID3v1 tag.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpegdll/mp3_frames.h"

namespace {

using mpegdll::indexFrames;
using mpegdll::readFrameHeader;

struct HeaderCase {
    std::uint8_t bytes[4];
    int version, layer, kbps, rate, channels;
    std::size_t frameBytes;
    int samples;
};

TEST(Mp3FramesTest, ReadsHeaderFields) {
    const HeaderCase cases[] = {
        {{0xFF, 0xFB, 0x90, 0x64}, 1, 3, 128, 44100, 2, 417, 1152},
        {{0xFF, 0xFB, 0x92, 0x64}, 1, 3, 128, 44100, 2, 418, 1152},  // padded
        {{0xFF, 0xF3, 0x80, 0xC4}, 2, 3, 64, 22050, 1, 208, 576},
        {{0xFF, 0xE3, 0x48, 0x44}, 25, 3, 32, 8000, 2, 288, 576},
        {{0xFF, 0xFD, 0x98, 0x04}, 1, 2, 160, 32000, 2, 720, 1152},
        {{0xFF, 0xFF, 0x10, 0x00}, 1, 1, 32, 44100, 2, 32, 384},
    };
    for (const HeaderCase& c : cases) {
        const auto h = readFrameHeader(c.bytes);
        ASSERT_TRUE(h) << int(c.bytes[1]) << " " << int(c.bytes[2]);
        EXPECT_EQ(h->version, c.version);
        EXPECT_EQ(h->layer, c.layer);
        EXPECT_EQ(h->bitrateKbps, c.kbps);
        EXPECT_EQ(h->sampleRate, c.rate);
        EXPECT_EQ(h->channels, c.channels);
        EXPECT_EQ(h->bytes, c.frameBytes);
        EXPECT_EQ(h->samples, c.samples);
    }
}

TEST(Mp3FramesTest, RefusesInvalidHeaders) {
    const std::uint8_t cases[][4] = {
        {0xFF, 0xEB, 0x90, 0x64},  // reserved version
        {0xFF, 0xF9, 0x90, 0x64},  // reserved layer
        {0xFF, 0xFB, 0xF0, 0x64},  // bad bitrate
        {0xFF, 0xFB, 0x00, 0x64},  // free format
        {0xFF, 0xFB, 0x9C, 0x64},  // reserved rate
        {0xFE, 0xFB, 0x90, 0x64},  // no sync
    };
    for (const auto& c : cases) EXPECT_FALSE(readFrameHeader(c)) << int(c[1]) << " " << int(c[2]);
    EXPECT_FALSE(readFrameHeader(std::span<const std::uint8_t>(cases[0], 3)));
}

void appendFrame(std::vector<std::uint8_t>& file, const char* tag = nullptr) {
    const std::size_t at = file.size();
    file.resize(at + 417, 0x55);
    const std::uint8_t header[] = {0xFF, 0xFB, 0x90, 0x64};
    std::memcpy(file.data() + at, header, 4);
    std::memset(file.data() + at + 4, 0, 32);  // side information
    if (tag) std::memcpy(file.data() + at + 36, tag, 4);
}

TEST(Mp3FramesTest, IndexesTheFrameChainOfAFile) {
    std::vector<std::uint8_t> file = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 20};
    file.resize(30, 0xFF);  // the tag's body, sync-like bytes included
    const std::uint8_t junk[] = {0xFF, 0xFB, 0x90, 0x64, 0x00};  // a header with no frame after it
    file.insert(file.end(), std::begin(junk), std::end(junk));
    const std::size_t first = file.size();
    appendFrame(file, "Info");
    for (int i = 0; i < 3; ++i) appendFrame(file);
    file.insert(file.end(), {'T', 'A', 'G'});
    file.resize(file.size() + 125, 0);

    const auto index = indexFrames(file);
    ASSERT_TRUE(index);
    ASSERT_EQ(index->offsets.size(), 3u);
    EXPECT_EQ(index->offsets[0], first + 417);
    EXPECT_EQ(index->offsets[2], first + 3 * 417);
    EXPECT_EQ(index->samples, 3 * 1152);
    EXPECT_EQ(index->first.sampleRate, 44100);

    // Cut inside the last frame: that frame is not taken.
    file.resize(first + 4 * 417 - 1);
    ASSERT_TRUE(indexFrames(file));
    EXPECT_EQ(indexFrames(file)->offsets.size(), 2u);
    // No frame at all.
    EXPECT_FALSE(indexFrames(std::vector<std::uint8_t>(1000, 0xFF)));
    EXPECT_FALSE(indexFrames({}));
}

}  // namespace
