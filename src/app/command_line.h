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

// Reads the arguments (without the program name) into a start state. `foregroundWindow` is
// asked for the window in front only in the modes that give the foreground back later.
StartState parseArguments(const std::vector<std::string>& args, WindowId (*foregroundWindow)());

// Sets RunMode, HostWindow and PreviousForegroundWindow from the arguments.
void ParseCommandLine(const std::vector<std::string>& args, WindowId (*foregroundWindow)());

// The window to draw into when XScreenSaver runs the program as a hack: the id after
// "-window-id", or with "-root" the id in XSCREENSAVER_WINDOW (`xscreensaverWindow`, may be
// null). Nothing otherwise; "-root" alone is the ordinary full-screen saver.
std::optional<WindowId> XScreenSaverWindow(const std::vector<std::string>& args,
                                           const char* xscreensaverWindow);

// A window number: decimal, or hexadecimal after "$" (also "0x"); 0 when it is not a number.
// Hexadecimal ids take all 32 bits, as X11 window ids may.
WindowId ReadHostWindow(const std::string& text);

}  // namespace app
