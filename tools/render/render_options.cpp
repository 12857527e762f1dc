/*
 * Reads option and value pairs in order, and every option except help takes the next argument. A
 * repeated option overwrites the earlier one, except --progress, whose values add up. After the
 * loop, cross-checks choose between frame files and a contact sheet. frameFileName fills a frame
 * file pattern with a progress value.
 */
#include "render_options.h"

#include <charconv>

namespace render {
namespace {

// The whole text must be one decimal number: "12x" fails because ptr stops early, and "+5" and "
// 5" fail in from_chars. "-5" parses here and is left for the caller's range check.
std::optional<long long> parseNumber(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// Both bounds are inclusive.
std::optional<int> parseInRange(const std::string& text, long long low, long long high) {
    const auto value = parseNumber(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return int(*value);
}

}  // namespace

std::optional<RenderOptions> parseRenderOptions(const std::vector<std::string>& args,
                                                std::string& error) {
    RenderOptions options;
    bool haveStyle = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Help counts only where an option name stands: in "--old --help", "--help" is the picture
        // path. Everything parsed so far is dropped, and later arguments are never read.
        if (name == "--help" || name == "-h") {
            RenderOptions help;
            help.help = true;
            return help;
        }
        // A last argument with no value fails here, even when it is not a known option.
        if (i + 1 >= args.size()) {
            error = "missing value after " + name;
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (name == "--old") {
            options.oldPath = value;
        } else if (name == "--new") {
            options.newPath = value;
        } else if (name == "--style") {
            haveStyle = true;
            // A later numeric --style does not clear allStyles.
            if (value == "all") {
                options.allStyles = true;
            } else if (auto style = parseInRange(value, 0, 150)) {
                options.style = *style;
            } else {
                error = "--style must be 0..150 or all, not " + value;
                return std::nullopt;
            }
        } else if (name == "--step") {
            auto step = parseInRange(value, 1, 100);
            if (!step) {
                error = "--step must be 1..100, not " + value;
                return std::nullopt;
            }
            options.step = *step;
        } else if (name == "--progress") {
            // "0,50,100" adds 0, 50 and 100. An empty token, as in "10,,20" or a trailing comma,
            // fails the number parse.
            std::size_t start = 0;
            for (;;) {
                const std::size_t comma = value.find(',', start);
                const std::string token = value.substr(start, comma - start);
                auto progress = parseInRange(token, 0, 100);
                if (!progress) {
                    error = "--progress takes values 0..100, not " + token;
                    return std::nullopt;
                }
                options.progress.push_back(*progress);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (name == "--seed") {
            auto seed = parseNumber(value);
            // The upper bound is the largest uint32 value, so the cast below keeps it whole.
            if (!seed || *seed < 0 || *seed > 0xffffffffLL) {
                error = "--seed must be 0..4294967295, not " + value;
                return std::nullopt;
            }
            options.seed = std::uint32_t(*seed);
        } else if (name == "--out") {
            options.out = value;
        } else if (name == "--sheet") {
            options.sheet = value;
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    // Checks run in order and the first one that fails is reported. --progress may be left out
    // with --sheet for a single style, but --style all needs exactly one value.
    if (options.oldPath.empty() || options.newPath.empty() || !haveStyle) {
        error = std::string("--old, --new and --style are required; ") + kRenderUsage;
    } else if (options.out.empty() == options.sheet.empty()) {
        error = "give exactly one of --out and --sheet";
    } else if (options.progress.empty() && options.sheet.empty()) {
        error = "--progress is required with --out";
    } else if (options.allStyles && options.progress.size() != 1) {
        error = "--style all takes exactly one --progress value";
    } else if (options.allStyles && options.sheet.empty()) {
        error = "--style all writes a contact sheet: use --sheet";
    } else {
        return options;
    }
    return std::nullopt;
}

// Each "%d" is replaced, with no padding, and every other character is copied. "f%d.png" at 40
// gives "f40.png", and "%%d" gives "%40".
std::string frameFileName(const std::string& pattern, int progress) {
    std::string name;
    const std::string number = std::to_string(progress);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, "%d") == 0) {
            name += number;
            ++i;
        } else {
            name += pattern[i];
        }
    }
    return name;
}

}  // namespace render
