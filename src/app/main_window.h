#pragma once

#include <cstdint>

namespace app {

// Creates the application object and the main window of `runMode` (the settings dialog, the
// full-screen saver, the preview inside HostWindow), runs the message loop until that window
// closes, and returns the exit code. A window that cannot be had (no display, a host window that
// does not exist) ends with one line on stderr and exit code 1.
int RunMainWindow(std::int32_t runMode);

// Runs the whole show inside `window` as an XScreenSaver hack, until the window goes or the
// process is asked to end (SIGTERM). The same exit codes as RunMainWindow.
int RunHackWindow(std::uint32_t window);

// Chooses the window system before the application object exists: X11 (through XWayland in a
// Wayland session), since window ids, stay-on-top and embedding are X11 notions, unless the
// user asked for another platform.
void ChooseWindowSystem();

}  // namespace app
