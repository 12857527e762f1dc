// The settings dialog of the Windows program, on the same rules as the Linux one.
#pragma once

namespace app::win32 {

// Shows the settings dialog over the loaded settings until OK (which saves them) or Cancel.
// Returns 0.
int RunSettingsDialog();

}  // namespace app::win32
