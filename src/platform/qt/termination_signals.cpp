#include "platform/qt/termination_signals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace platform {
namespace {

int g_signalPipe[2] = {-1, -1};
bool g_interruptsIgnored = false;

// Passes the signal's number to the user-interface thread. The interrupted code may be about
// to read errno, so the write leaves it as it was.
extern "C" void onTerminationSignal(int signal) {
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// True when one of the signals read from the hand-over ends the process.
bool endsProcess(const char* received, ssize_t count) {
    for (ssize_t i = 0; i < count; ++i) {
        const int signal = received[i];
        if (signal == SIGTERM || !g_interruptsIgnored)
            return true;
    }
    return false;
}

}  // namespace

void QuitOnTerminationSignals() {
    if (g_signalPipe[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(qintptr(g_signalPipe[0]), QSocketNotifier::Read,
                                         QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char received[16];
        bool end = false;
        ssize_t count;
        while ((count = ::read(g_signalPipe[0], received, sizeof received)) > 0)
            end = endsProcess(received, count) || end;
        // exit, not quit: quit first asks every window to close, and a foreign window that
        // a preview or hack lives in never agrees.
        if (end)
            QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

void IgnoreInterruptSignals(bool ignore) {
    g_interruptsIgnored = ignore;
}

}  // namespace platform
