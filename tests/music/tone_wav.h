/*
 * Writes a 16-bit PCM WAV file of one sine tone, with the same sample copied into every channel of
 * each frame.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>

// A 16-bit PCM WAV file with a sine tone.
inline void writeToneWav(const std::string& path, double frequency, double seconds,
                         int rate = 44100, int channels = 2) {
    // Truncated to whole frames: 0.5 seconds at 44100 gives 22050 frames.
    const auto frames = std::uint32_t(seconds * rate);
    // Two bytes per sample per channel: 22050 stereo frames make 88200 bytes.
    const std::uint32_t dataBytes = frames * channels * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts the 36 header bytes after this field plus the data.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(std::uint16_t(channels));
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate * channels * 2));
    u16(std::uint16_t(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Amplitude 12000 stays well inside the int16 range.
        const auto s = std::int16_t(12000 * std::sin(2 * std::numbers::pi * frequency * i / rate));
        for (int c = 0; c < channels; ++c) u16(std::uint16_t(s));
    }
}
