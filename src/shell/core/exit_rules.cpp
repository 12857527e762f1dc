/*
 * Turns one input into an exit decision from the five exit settings and a mouse-move budget that
 * lives in the caller's variable.
 */
#include "shell/core/exit_rules.h"

namespace shell {

ExitDecision ApplicationMessage(const ExitSettings& settings, SaverInput input, bool isEscKey,
                                int& allowance) {
    // Showing the cursor or allowing only Esc turns off every mouse exit.
    const bool mouseIgnored = settings.ShowCursor || settings.OnlyEscKeyExit;
    switch (input) {
        case SaverInput::KeyDown:
            // With OnlyEscKeyExit, a key other than Esc does nothing even when KeyboardPress is
            // set. Keys are never marked handled, so they pass on.
            if (settings.OnlyEscKeyExit)
                return {isEscKey, false};
            return {settings.ShowCursor || settings.KeyboardPress, false};
        case SaverInput::MouseMove:
            if (mouseIgnored || !settings.MouseMove)
                return {};
            // With an allowance of 6, six moves are tolerated and the seventh asks to close, until
            // the caller refills the count.
            if (allowance > 0) {
                --allowance;
                return {};
            }
            return {true, false};
        case SaverInput::LeftButtonDown:
        case SaverInput::RightButtonDown:
            if (mouseIgnored || !settings.MousePress)
                return {};
            return {true, true};
        case SaverInput::ScreenSaveCommand:
            return {false, true};
        case SaverInput::MiddleButtonDown:
        case SaverInput::Wheel:
        case SaverInput::DoubleClick:
        case SaverInput::Other:
            return {};
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

}  // namespace shell
