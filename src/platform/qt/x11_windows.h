#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace platform::x11 {

// X11 window ids as the command line and the window manager give them.
using WindowId = std::uint32_t;

struct WindowSize {
    int width = 0;
    int height = 0;
};

// Opens the display named by DISPLAY once for the process (independent of Qt, so it works
// before the application object exists). Empty when it cannot be opened; `error` then says why.
bool displayAvailable(std::string* error = nullptr);

// The size of a window in device pixels, or nothing when the window does not exist (or no
// display).
std::optional<WindowSize> windowSize(WindowId window);

// A size in device pixels as the pixels of a widget that has `scale` device pixels to each (the
// desktop's scale): rounded up, so that a widget of that size covers it.
WindowSize inWidgetPixels(WindowSize size, double scale);

// The window the window manager names as active (_NET_ACTIVE_WINDOW), else the one that has
// the input focus; 0 when unknown.
WindowId activeWindow();

// Asks the window manager to activate `window`, and gives it the input focus when it is shown.
void activateWindow(WindowId window);

struct HeadRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The heads the X server reports through Xinerama, in device pixels; empty without Xinerama
// (or without a display). Some servers report several heads only this way.
std::vector<HeadRect> xineramaHeads();

// Asks the window manager to keep a top-level widget's window off the taskbar and the pager.
// Nothing without X11.
void keepOffTaskbarAndPager(QWidget* widget);

// Makes `widget` a child of the foreign window `host` (the widget's window is created first).
// False when the host does not exist or the platform is not X11.
bool embedInForeignWindow(QWidget* widget, WindowId host);

// True when the application runs on the X11 platform plugin.
bool usingX11();

}  // namespace platform::x11
