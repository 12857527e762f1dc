#pragma once

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/x11_saver_guard.h"
#include "shell/exit_rules.h"

namespace shell {

class MusicControl;
class TRunVantuscreen;

// The full-screen saver: a frameless window over the primary screen in the stay-on-top band,
// every other screen covered by a plain window of the background colour. It runs the slideshow
// and the music, hides the cursor, and watches every input of the application for the input
// that ends the saver under the exit settings, asking for the password before it closes.
class TFullscreenForm : public QWidget {
public:
    explicit TFullscreenForm(MusicControl& music);
    ~TFullscreenForm() override;

    // The password check and close attempt. Every way of closing the window comes here.
    void TryClose();

    TRunVantuscreen* runner() const { return m_runner.get(); }
    const std::vector<std::unique_ptr<QWidget>>& screenCovers() const { return m_covers; }

    const platform::x11::SaverWindowGuard& guard() const { return m_guard; }

    // Mouse moves still tolerated before a move ends the saver; reset every second.
    static int MouseMoveAllowance;

    // The password check (VerifySaverPassword unless a test replaces it) and the exit message
    // box (an information box with one OK button, waited for).
    std::function<bool(std::uint32_t window, bool changeCursor)> verifyPassword;
    std::function<void(const std::string& text)> showExitMessage;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void MouseTimerTimer();
    void SetSaverRunning(bool Leaving, bool ChangeCursor);
    // Covers the primary screen with this window and every other screen with a plain one.
    void coverScreens();
    // The screens besides the primary, by Qt's screens and the server's Xinerama heads.
    static std::vector<QRect> screensToCover();
    bool isScreenCover(const QObject* object) const;
    // Holds the input and keeps this window and the covers in front.
    void guardScreens();
    // Screens that come, go or change size are covered anew, at once.
    void followScreens();
    void coverScreensAgain();

    MusicControl& m_music;
    QTimer m_mouseTimer;
    std::unique_ptr<TRunVantuscreen> m_runner;
    std::vector<std::unique_ptr<QWidget>> m_covers;
    platform::x11::SaverWindowGuard m_guard;
    QTimer m_screensChanged;
    bool m_closed = false;
    // Set once the password (or its absence) let the saver close: only then does a close
    // request close the window.
    bool m_closeConfirmed = false;
    // The password dialog is up: exit input that arrives meanwhile asks nothing more.
    bool m_verifying = false;
    // A close request from outside is being answered.
    bool m_inCloseRequest = false;
    // Set from FormShow until the window is hidden: Qt repeats show events for state changes.
    bool m_onShow = false;
};

// The exit message: "nagText" with every "$$" turned into a line break.
std::string ExitMessageText(const std::string& nagText);

}  // namespace shell
