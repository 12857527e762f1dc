#pragma once

namespace shell {

// The input the full-screen saver watches for, as the application's event filter sees it.
enum class SaverInput {
    KeyDown,  // any key, system keys (Alt combinations) included
    MouseMove,
    LeftButtonDown,
    RightButtonDown,
    MiddleButtonDown,   // never exit input
    Wheel,              // never exit input
    DoubleClick,        // never exit input (the press before it already counted)
    ScreenSaveCommand,  // a request to start a screensaver
    Other,
};

// The "Set" keys that decide which input ends the saver.
struct ExitSettings {
    bool MouseMove = false;
    bool MousePress = false;
    bool KeyboardPress = false;
    bool ShowCursor = false;
    bool OnlyEscKeyExit = false;
};

struct ExitDecision {
    bool tryClose = false;  // ask to close (the password may still refuse)
    bool handled = false;   // the input goes no further
};

// Mouse moves tolerated within one second before a move counts as exit input.
inline constexpr int kMouseMoveAllowance = 6;

// What one input does while the saver is on show. `allowance` is the count of mouse moves still
// tolerated; a tolerated move uses one up. Keys end the saver when "ShowCursor" or
// "KeyboardPress" is set (only Esc with "OnlyEscKeyExit"); moves and left/right presses only
// when their key is set and neither "ShowCursor" nor "OnlyEscKeyExit" is; a press that asks to
// close goes no further whatever the password says; a screensaver request is swallowed.
ExitDecision ApplicationMessage(const ExitSettings& settings, SaverInput input, bool isEscKey,
                                int& allowance);

}  // namespace shell
