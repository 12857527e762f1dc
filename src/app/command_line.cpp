#include "app/command_line.h"

#include <cctype>
#include <cstdint>

namespace app {

std::int32_t RunMode = rmSettings;
WindowId HostWindow = 0;
WindowId PreviousForegroundWindow = 0;

std::optional<std::int32_t> parseInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int digit;
        if (std::isdigit(c)) {
            digit = c - '0';
        } else if (base == 16 && std::isxdigit(c)) {
            digit = std::tolower(c) - 'a' + 10;
        } else {
            return std::nullopt;
        }
        value = value * std::uint64_t(base) + std::uint64_t(digit);
        if (value > 0xffffffffULL) return std::nullopt;
    }
    if (base == 16) {
        const auto bits = static_cast<std::uint32_t>(value);
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    const std::int64_t signedValue = negative ? -std::int64_t(value) : std::int64_t(value);
    if (signedValue < INT32_MIN || signedValue > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(signedValue);
}

WindowId ReadHostWindow(const std::string& text) { return parseInteger(text).value_or(0); }

StartState parseArguments(const std::vector<std::string>& args, WindowId (*foregroundWindow)()) {
    StartState state;
    if (args.empty()) return state;
    // The switch character (slash or dash) goes; the letter after it decides. A lone switch
    // character leaves no letter and counts as "any other letter": the full-screen saver.
    const std::string& first = args[0];
    const char letter =
        first.size() > 1 ? char(std::toupper(static_cast<unsigned char>(first[1]))) : '\0';
    const bool hasWindowArgument = args.size() >= 2;
    switch (letter) {
        case 'A':
            if (hasWindowArgument) {
                state.RunMode = rmChangePassword;
                state.HostWindow = ReadHostWindow(args[1]);
            }
            break;
        case 'C':
            state.RunMode = rmConfigure;
            state.PreviousForegroundWindow = foregroundWindow ? foregroundWindow() : 0;
            break;
        case 'P':
            if (hasWindowArgument) {
                state.RunMode = rmPreview;
                state.HostWindow = ReadHostWindow(args[1]);
            }
            break;
        default:
            state.RunMode = rmFullScreen;
            state.PreviousForegroundWindow = foregroundWindow ? foregroundWindow() : 0;
            break;
    }
    return state;
}

void ParseCommandLine(const std::vector<std::string>& args, WindowId (*foregroundWindow)()) {
    const StartState state = parseArguments(args, foregroundWindow);
    RunMode = state.RunMode;
    HostWindow = state.HostWindow;
    PreviousForegroundWindow = state.PreviousForegroundWindow;
}

}  // namespace app
