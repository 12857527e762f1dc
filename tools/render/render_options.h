#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace render {

// What one run of imagesaver-render does.
struct RenderOptions {
    std::string oldPath;
    std::string newPath;
    bool allStyles = false;
    int style = 0;
    int step = 4;
    std::vector<int> progress;
    std::uint32_t seed = 1;
    std::string out;    // frame files, "%d" standing for the progress
    std::string sheet;  // contact sheet instead of frames
    bool help = false;  // "--help" or "-h": the usage, nothing else
};

// Reads the arguments (without the program name); "--help" or "-h" where an option name stands
// asks for the usage and nothing else. On failure returns nothing and puts a
// one-line reason in `error`.
std::optional<RenderOptions> parseRenderOptions(const std::vector<std::string>& args,
                                                std::string& error);

// The frame file for one progress value: every "%d" of the pattern replaced by it.
std::string frameFileName(const std::string& pattern, int progress);

inline constexpr const char* kRenderUsage =
    "usage: imagesaver-render --old OLD --new NEW --style N|all [--step N] "
    "--progress P[,P...] [--seed N] (--out FILE | --sheet FILE)";

}  // namespace render
