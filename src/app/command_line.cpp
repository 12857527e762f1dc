#include "app/command_line.h"

#include <cctype>

#include "settings/integer_text.h"

namespace app {

std::int32_t RunMode = rmSettings;
WindowId HostWindow = 0;
WindowId PreviousForegroundWindow = 0;

WindowId ReadHostWindow(const std::string& text) {
    return settings::ParseSettingInteger(text).value_or(0);
}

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

std::optional<WindowId> XScreenSaverWindow(const std::vector<std::string>& args,
                                           const char* xscreensaverWindow) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-window-id" && i + 1 < args.size()) {
            const WindowId window = ReadHostWindow(args[i + 1]);
            if (window != 0) return window;
        }
    }
    for (const std::string& arg : args) {
        if (arg == "-root" && xscreensaverWindow && *xscreensaverWindow) {
            const WindowId window = ReadHostWindow(xscreensaverWindow);
            if (window != 0) return window;
        }
    }
    return std::nullopt;
}

}  // namespace app
