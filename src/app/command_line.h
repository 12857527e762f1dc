#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// What this process does, from its first argument.
enum RunModeValue : std::int32_t {
    rmSettings = 1,        // no argument; also A or P without a second argument
    rmConfigure = 2,       // C
    rmFullScreen = 3,      // any other letter: /s, -s, /x
    rmPreview = 4,         // P with a window number
    rmChangePassword = 5,  // A with a window number
};

// X11 window ids, read as signed 32-bit values like the saver's window numbers.
using WindowId = std::int32_t;

struct StartState {
    std::int32_t RunMode = rmSettings;
    WindowId HostWindow = 0;
    WindowId PreviousForegroundWindow = 0;
};

// The process-wide values of the start.
extern std::int32_t RunMode;
extern WindowId HostWindow;
extern WindowId PreviousForegroundWindow;

// The command line as `imagesaver --help` prints it.
inline constexpr const char* kSaverUsage =
    "usage:\n"
    "  imagesaver            settings dialog\n"
    "  imagesaver /c         settings dialog (also /c:1234)\n"
    "  imagesaver /s         full-screen saver (any other letter too: -s, /x)\n"
    "  imagesaver /p 1234    preview inside the X11 window 1234 (decimal, or $-prefixed hex)\n"
    "  imagesaver /a 1234    change the saver password (owner window 1234)\n"
    "  imagesaver -root      under XScreenSaver (with XSCREENSAVER_WINDOW); also -window-id ID\n"
    "  imagesaver --help     prints this command line\n";

// Whether the line asks for the usage: "--help" as the first argument. The Windows switches
// keep their letters, so "-h" stays the full-screen saver.
bool AsksForHelp(const std::vector<std::string>& args);

// Reads the arguments (without the program name) into a start state. `foregroundWindow` is
// asked for the window in front only in the modes that give the foreground back later.
StartState parseArguments(const std::vector<std::string>& args, WindowId (*foregroundWindow)());

// Sets RunMode, HostWindow and PreviousForegroundWindow from the arguments.
void ParseCommandLine(const std::vector<std::string>& args, WindowId (*foregroundWindow)());

// The options that hosts of XScreenSaver hacks hand a hack, in either spelling ("-root" or
// "--root"; XScreenSaver 6 writes two dashes), anywhere on the line: "-root", "-window-id ID"
// (also "-window-id=ID"), and the standard ones a hack may ignore ("-install", "-visual X",
// "-fps", "-mono", "-pair", "-window", "-delay N").
struct HackArguments {
    bool root = false;
    std::optional<std::string> windowId;  // the last "-window-id" value
    bool firstIsHackOption = false;       // the line starts with one of these options
};
HackArguments ReadHackArguments(const std::vector<std::string>& args);

// The window to draw into when XScreenSaver runs the program as a hack: the id after
// "-window-id", or with "-root" the id in XSCREENSAVER_WINDOW (`xscreensaverWindow`, may be
// null). Nothing otherwise; "-root" alone is the ordinary full-screen saver.
std::optional<WindowId> XScreenSaverWindow(const std::vector<std::string>& args,
                                           const char* xscreensaverWindow);

// A window number: decimal, or hexadecimal after "$" (also "0x"); 0 when it is not a number.
// Hexadecimal ids take all 32 bits, as X11 window ids may.
WindowId ReadHostWindow(const std::string& text);

}  // namespace app
