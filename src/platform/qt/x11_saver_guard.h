#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class QSocketNotifier;

namespace platform::x11 {

// Keeps a full-screen saver in front while it runs, as X screen lockers do: its windows
// (override-redirect, so no window manager restacks them) are raised again whenever another
// window is mapped or restacked above them, and the keyboard and pointer are grabbed on the
// main window, retried until no other client holds them. Without X11 it does nothing.
class SaverWindowGuard : public QObject {
public:
    SaverWindowGuard();
    ~SaverWindowGuard() override;

    // Starts guarding `main` and `others` (windows already shown).
    void engage(QWidget* main, const std::vector<QWidget*>& others);
    // Lets go of the grabs and stops raising.
    void release();
    // While on, the grabs are let go and the process's other windows (a password dialog) stay
    // in front of the guarded ones, which stay in front of everything else.
    void setYielding(bool on);

    bool engaged() const { return m_engaged; }
    bool keyboardHeld() const { return m_keyboardHeld; }
    bool pointerHeld() const { return m_pointerHeld; }

private:
    void grab();
    void readEvents();
    void keepInFront();
    bool isOurs(std::uint32_t window) const;
    // The root's children that hold the process's other shown windows.
    std::vector<std::uint32_t> yieldedTo() const;
    void releaseGrabs();

    QPointer<QWidget> m_main;
    std::vector<QPointer<QWidget>> m_others;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_grabRetry;
    QTimer m_frontCheck;
    QTimer m_eventPoll;
    bool m_engaged = false;
    bool m_keyboardHeld = false;
    bool m_pointerHeld = false;
    bool m_yielding = false;
};

}  // namespace platform::x11
