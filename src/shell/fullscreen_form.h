#pragma once

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/x11_saver_guard.h"
#include "shell/core/fullscreen_saver.h"

namespace shell {

class MusicControl;
class TRunVantuscreen;

// The full-screen saver: a frameless window over the primary screen in the stay-on-top band,
// every other screen covered by a plain window of the background colour. It runs the slideshow
// and the music, hides the cursor, and watches every input of the application for the input
// that ends the saver under the exit settings, asking for the password before it closes. The
// procedures are FullscreenSaver's; this is its window on Qt and X11.
class TFullscreenForm : public QWidget, private FullscreenWindow {
public:
    explicit TFullscreenForm(MusicControl& music);
    ~TFullscreenForm() override;

    // The password check and close attempt. Every way of closing the window comes here.
    void TryClose();

    TRunVantuscreen* runner() const { return m_runner.get(); }
    const std::vector<std::unique_ptr<QWidget>>& screenCovers() const { return m_covers; }

    const platform::x11::SaverWindowGuard& guard() const { return m_guard; }

    // Mouse moves still tolerated before a move ends the saver; reset every second.
    static int& MouseMoveAllowance;

private:
    MusicControl& m_music;
    FullscreenSaver m_saver;

public:
    // The password check (VerifySaverPassword unless a test replaces it) and the exit message
    // box (an information box with one OK button, waited for): the saver's own.
    std::function<bool(std::uint32_t window, bool changeCursor)>& verifyPassword;
    std::function<void(const std::string& text)>& showExitMessage;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // FullscreenWindow
    void CoverScreens() override;
    SlideshowRunner* Slideshow() override;
    void StartSlideshow() override;
    void RepaintShow() override;
    void YieldInput(bool yielding) override;
    void ReleaseScreens() override;
    void HideWindows() override;
    void Close() override;
    std::uint32_t NativeWindow() const override;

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

    std::unique_ptr<TRunVantuscreen> m_runner;
    std::vector<std::unique_ptr<QWidget>> m_covers;
    platform::x11::SaverWindowGuard m_guard;
    QTimer m_screensChanged;
    // Set from FormShow until the window is hidden: Qt repeats show events for state changes.
    bool m_onShow = false;
};

}  // namespace shell
