#pragma once

namespace platform {

// Ends the Qt event loop when the process is asked to end (SIGTERM, SIGINT, SIGHUP), so that
// its windows close and the process leaves through its normal path instead of dying in the
// middle of a frame. The signal only writes a byte to a pipe; the quit happens on the
// user-interface thread. Needs the QCoreApplication; call once.
void QuitOnTerminationSignals();

// While set, SIGINT and SIGHUP (a terminal's interrupt and hang-up) are ignored: a saver that
// asks for a password before it closes must not close another way. SIGTERM still ends the
// process, as the session and its daemons end programs that way.
void IgnoreInterruptSignals(bool ignore);

}  // namespace platform
