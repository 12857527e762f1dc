#pragma once

namespace platform {

// Ends the Qt event loop when the process is asked to end (SIGTERM, SIGINT, SIGHUP), so that
// its windows close and the process leaves through its normal path instead of dying in the
// middle of a frame. The signal only writes a byte to a pipe; the quit happens on the
// user-interface thread. Needs the QCoreApplication; call once.
void QuitOnTerminationSignals();

}  // namespace platform
