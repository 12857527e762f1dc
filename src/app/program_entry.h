#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace app {

// The name of the single-instance guard, shared by every saver of this kind.
inline constexpr const char* kInstanceName = "vantuwarescreensaverimage";

// What the entry needs around it; the program passes the real services, tests their own.
struct ProgramServices {
    // Where the guard's lock file lives; empty for the user's runtime folder.
    std::string lockFolder;
    // Whether a second copy ends at once (XScreenSaver runs one copy per screen).
    bool singleInstance = true;
    // The window in front now (0 when unknown).
    WindowId (*foregroundWindow)() = nullptr;
    // Loads every setting and media list.
    std::function<void()> loadAllSettings;
    // Changes the saver password with `owner` as the dialog's owner window.
    std::function<void(WindowId owner)> changeSaverPassword;
    // Creates the main window of a run mode and runs the message loop until it closes; absent
    // for a mode whose window does not exist, which then ends at once. The result is the exit
    // code: 0, or non-zero when the window could not be had (no display, no host window).
    std::function<int(std::int32_t runMode)> runMainWindow;
    // Brings a window back to the foreground.
    std::function<void(WindowId)> setForegroundWindow;
};

// The program entry, in its fixed order: the single-instance guard (a second copy ends at
// once), the command line, the settings, then the run mode's work. Returns exit code 0 unless
// the mode's window could not be had.
int RunProgram(const std::vector<std::string>& args, const ProgramServices& services);

}  // namespace app
