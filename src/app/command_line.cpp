/*
 * Turns the process's arguments into a start mode and the window numbers that go with it.
 * parseArguments first asks ReadHackArguments whether the line opens with an XScreenSaver hack
 * option, which means full-screen; otherwise the letter after the first argument's switch
 * character picks the mode. ParseCommandLine copies that result into the three process-wide
 * values. XScreenSaverWindow scans the same hack options for the window to draw into.
 */
#include "app/command_line.h"

#include <cctype>
#include <string_view>

#include "settings/integer_text.h"

namespace app {

std::int32_t RunMode = rmSettings;
WindowId HostWindow = 0;
WindowId PreviousForegroundWindow = 0;

WindowId ReadHostWindow(const std::string& text) {
    // A text that ParseSettingInteger cannot read gives 0, which callers treat as no window.
    return settings::ParseSettingInteger(text).value_or(0);
}

namespace {

struct HackOption {
    const char* name;
    bool takesValue;
};
// An option with takesValue gets its value either after "=" in the same argument or from the next
// argument.
constexpr HackOption kHackOptions[] = {
    {"root", false},  {"window-id", true}, {"install", false}, {"visual", true},
    {"fps", false},   {"mono", false},     {"pair", false},    {"window", false},
    {"delay", true},
};

// The option an argument names ("-name", "--name", "-name=value", "--name=value"), or null.
const HackOption* hackOption(const std::string& arg, std::optional<std::string>& inlineValue) {
    // A lone "-" and any argument not starting with a dash are never options; "--" leaves an empty
    // name, which matches no entry.
    if (arg.size() < 2 || arg[0] != '-') return nullptr;
    std::string_view name(arg);
    name.remove_prefix(arg[1] == '-' ? 2 : 1);
    // Reset on every call, so a value read from an earlier argument never sticks to this one.
    inlineValue.reset();
    if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
        inlineValue = std::string(name.substr(equals + 1));
        name = name.substr(0, equals);
    }
    for (const HackOption& option : kHackOptions) {
        // An inline value on an option that takes none rejects the argument: "-root=1" is not an
        // option.
        if (name == option.name && (option.takesValue || !inlineValue)) return &option;
    }
    return nullptr;
}

}  // namespace

bool AsksForHelp(const std::vector<std::string>& args) {
    return !args.empty() && args[0] == "--help";
}

HackArguments ReadHackArguments(const std::vector<std::string>& args) {
    HackArguments hack;
    std::optional<std::string> inlineValue;
    hack.firstIsHackOption = !args.empty() && hackOption(args[0], inlineValue) != nullptr;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const HackOption* option = hackOption(args[i], inlineValue);
        if (!option) continue;
        std::optional<std::string> value = inlineValue;
        // The next argument is consumed as the value, so in "-window-id 42" the 42 is not scanned
        // again; at the end of the line the value stays empty.
        if (option->takesValue && !value && i + 1 < args.size()) value = args[++i];
        if (std::string_view(option->name) == "root") hack.root = true;
        // A later "-window-id" with a value overwrites an earlier one; one without a value keeps
        // the earlier one.
        if (std::string_view(option->name) == "window-id" && value) hack.windowId = value;
    }
    return hack;
}

StartState parseArguments(const std::vector<std::string>& args, WindowId (*foregroundWindow)()) {
    StartState state;
    if (args.empty()) return state;
    // A line that starts with a hack option comes from a host of XScreenSaver hacks: its
    // letters ("-pair", "-window") are not the Windows switches.
    if (ReadHackArguments(args).firstIsHackOption) {
        state.RunMode = rmFullScreen;
        state.PreviousForegroundWindow = foregroundWindow ? foregroundWindow() : 0;
        return state;
    }
    // The switch character (slash or dash) goes; the letter after it decides. A lone switch
    // character leaves no letter and counts as "any other letter": the full-screen saver.
    const std::string& first = args[0];
    // For example "/c:1234" gives 'C', and "-s" gives 'S', which falls to the default.
    const char letter =
        first.size() > 1 ? char(std::toupper(static_cast<unsigned char>(first[1]))) : '\0';
    const bool hasWindowArgument = args.size() >= 2;
    switch (letter) {
        case 'A':
            // "/a" without a second argument leaves the mode at rmSettings, and so does "/p"
            // below.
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
    const HackArguments hack = ReadHackArguments(args);
    if (hack.windowId) {
        // A window id that reads as 0 falls through to the "-root" check.
        if (const WindowId window = ReadHostWindow(*hack.windowId); window != 0) return window;
    }
    if (hack.root && xscreensaverWindow && *xscreensaverWindow) {
        if (const WindowId window = ReadHostWindow(xscreensaverWindow); window != 0) return window;
    }
    return std::nullopt;
}

}  // namespace app
