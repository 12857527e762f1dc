/*
 * Forwards the two-argument password check to the three-argument form with qtShellHost() as the
 * host.
 */
#include "shell/saver_password.h"

#include "shell/qt_shell_host.h"

namespace shell {

bool VerifySaverPassword(std::uint32_t Window, bool ChangeCursor) {
    return VerifySaverPassword(Window, ChangeCursor, qtShellHost());
}

}  // namespace shell
