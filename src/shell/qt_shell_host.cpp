/*
 * Provides the ShellHost services on Qt: repeating QTimers, the cursor, interrupt signals, message
 * boxes, watching a foreign window through HostWatch, and ending the event loop. qtShellHost
 * returns one shared instance. qtTimers wraps that instance's makeTimer as a TimerFactory.
 */
#include "shell/qt_shell_host.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "platform/qt/cursor_display.h"
#include "platform/qt/qt_text_renderer.h"
#include "platform/qt/termination_signals.h"
#include "shell/host_watch.h"

namespace shell {
namespace {

class QtShellHost final : public ShellHost {
public:
    std::unique_ptr<ShellTimer> makeTimer(std::function<void()> onTick) override {
        return std::make_unique<QtShellTimer>(std::move(onTick));
    }
    int ShowCursor(bool show) override { return platform::ShowCursor(show); }
    // Linux desktops have no system-wide "saver running" flag to set.
    void SetScreenSaverRunning(bool) override {}
    void GuardAgainstInterrupts(bool on) override { platform::IgnoreInterruptSignals(on); }
    // The text is decoded to a QString and carriage returns are dropped, so "\r\n" line ends
    // become "\n". The box is modal and returns when OK is pressed.
    void ShowMessage(const std::string& text) override {
        QString shown = platform::decodeText(text);
        shown.remove(QLatin1Char('\r'));
        QMessageBox::information(nullptr, QString(), shown, QMessageBox::Ok);
    }
    std::unique_ptr<ForeignWindowWatch> WatchForeignWindow(std::uint32_t window,
                                                           std::function<void(int, int)> resized,
                                                           std::function<void()> gone) override {
        return std::make_unique<HostWatch>(window, std::move(resized), std::move(gone));
    }
    // Makes the running event loop return `code`.
    void ExitLoop(int code) override { QCoreApplication::exit(code); }
};

}  // namespace

QtShellTimer::QtShellTimer(std::function<void()> onTick) {
    m_timer.setSingleShot(false);
    // A repeating timer. It is connected without a context object, but the timer is a member, so
    // the connection ends with it.
    QObject::connect(&m_timer, &QTimer::timeout, [tick = std::move(onTick)] { tick(); });
}

ShellHost& qtShellHost() {
    // A function-local static: it is built on first use and shared by every caller.
    static QtShellHost host;
    return host;
}

TimerFactory qtTimers() {
    return [](std::function<void()> onTick) { return qtShellHost().makeTimer(std::move(onTick)); };
}

}  // namespace shell
