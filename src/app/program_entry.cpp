#include "app/program_entry.h"

#include "platform/instance_lock.h"

namespace app {

int RunProgram(const std::vector<std::string>& args, const ProgramServices& services) {
    // Held for the whole life of the process; the kernel releases it when the process ends.
    // Only a copy that holds it ends this one: when no guard can be made, the saver runs.
    static platform::InstanceLock guard;
    if (services.singleInstance && guard.acquire(kInstanceName, services.lockFolder) ==
                                        platform::InstanceLock::Result::HeldElsewhere) {
        return 0;
    }

    ParseCommandLine(args, services.foregroundWindow);
    if (services.loadAllSettings) services.loadAllSettings();

    if (RunMode == rmChangePassword && HostWindow != 0) {
        if (services.changeSaverPassword) services.changeSaverPassword(HostWindow);
        return 0;
    }
    // Only the password change without an owner window reaches here without a window.
    int exitCode = 0;
    if (RunMode != rmChangePassword && services.runMainWindow) exitCode = services.runMainWindow(RunMode);

    if (RunMode == rmFullScreen && PreviousForegroundWindow != 0 && services.setForegroundWindow) {
        services.setForegroundWindow(PreviousForegroundWindow);
    }
    return exitCode;
}

}  // namespace app
