// The termination signals in a real Qt event loop: which signals end it, and the handler's
// manners towards the code it interrupts.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QTimer>

#include <cerrno>

#include "platform/qt/termination_signals.h"
#include "support/qt_application.h"

namespace platform {
namespace {

constexpr int kNotEnded = 7;

// Runs the event loop with `signal` raised from inside it; the exit code tells whether the
// signal ended the loop (0) or the loop ran on until its own timer (kNotEnded).
int loopResultAfter(int signal) {
    QTimer::singleShot(0, [signal] { ::raise(signal); });
    QTimer::singleShot(500, [] { QCoreApplication::exit(kNotEnded); });
    return QCoreApplication::exec();
}

class TerminationSignalsTest : public testing::Test {
protected:
    void SetUp() override {
        qt_test::ensureApplication<QCoreApplication>();
        QuitOnTerminationSignals();
    }
    void TearDown() override { IgnoreInterruptSignals(false); }
};

TEST_F(TerminationSignalsTest, InterruptsAreIgnoredOnlyWhileAsked) {
    struct Case {
        const char* name;
        bool ignoreInterrupts;
        int signal;
        int result;
    } cases[] = {
        {"SIGTERM", false, SIGTERM, 0},           {"SIGINT", false, SIGINT, 0},
        {"SIGHUP", false, SIGHUP, 0},             {"SIGTERM, ignoring", true, SIGTERM, 0},
        {"SIGINT, ignoring", true, SIGINT, kNotEnded}, {"SIGHUP, ignoring", true, SIGHUP, kNotEnded},
    };
    for (const Case& c : cases) {
        IgnoreInterruptSignals(c.ignoreInterrupts);
        EXPECT_EQ(loopResultAfter(c.signal), c.result) << c.name;
    }
}

TEST_F(TerminationSignalsTest, TheHandlerLeavesErrnoAsItFoundIt) {
    // Ignored signals pile up in the hand-over until its buffer is full and the handler's own
    // write fails: the interrupted code must still find its errno.
    IgnoreInterruptSignals(true);
    for (int i = 0; i < 100000; ++i) {
        errno = 4242;
        ::raise(SIGHUP);
        ASSERT_EQ(errno, 4242) << "after " << i << " signals";
    }
    EXPECT_EQ(loopResultAfter(SIGHUP), kNotEnded);  // drained, and still ignored
}

}  // namespace
}  // namespace platform
