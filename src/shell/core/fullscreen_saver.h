#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "shell/core/exit_rules.h"
#include "shell/core/shell_host.h"

namespace shell {

class MusicControl;
class SlideshowRunner;

// What the full-screen procedures need of their window and its toolkit.
class FullscreenWindow {
public:
    virtual ~FullscreenWindow() = default;
    // Puts the window over the primary screen in the stay-on-top band and every other screen
    // under a cover of the background colour, holds the input and brings the window to the
    // front. Called at each show.
    virtual void CoverScreens() = 0;
    // The show running in the window; null before StartSlideshow.
    virtual SlideshowRunner* Slideshow() = 0;
    // Creates the show over the window's client area; it starts by itself.
    virtual void StartSlideshow() = 0;
    // Paints the show now.
    virtual void RepaintShow() = 0;
    // While set, another window (the password dialog) may take the input and the front.
    virtual void YieldInput(bool yielding) = 0;
    // Lets go of the input and of the front for good.
    virtual void ReleaseScreens() = 0;
    // Hides the window and the covers.
    virtual void HideWindows() = 0;
    // Asks the toolkit to close the window; the request comes back through CloseRequest.
    virtual void Close() = 0;
    // The window's system id, the owner of the password dialog.
    virtual std::uint32_t NativeWindow() const = 0;
};

// The full-screen saver's procedures: what showing, input, a close attempt and closing do, in
// the order the saver must do them. The window and the toolkit are behind FullscreenWindow and
// ShellHost; the settings are the loaded SaverSetting.
class FullscreenSaver {
public:
    // Starts the mouse timer and runs FormCreate.
    FullscreenSaver(ShellHost& host, FullscreenWindow& window, MusicControl& music);
    ~FullscreenSaver();
    FullscreenSaver(const FullscreenSaver&) = delete;
    FullscreenSaver& operator=(const FullscreenSaver&) = delete;

    // Mouse moves still tolerated before a move ends the saver; reset every second.
    static int MouseMoveAllowance;

    void FormCreate();
    // Hides the cursor (unless "ShowCursor"), covers the screens, starts the music and the show.
    void FormShow();
    // One input while the window shows: whether it goes no further. Exit input tries to close.
    bool Input(SaverInput input, bool isEscKey);
    // The password check and close attempt. Every way of closing the window comes here.
    void TryClose();
    // The toolkit asks to close the window (a close from outside, or Close()): true when it may.
    // Unless a close was confirmed already, this is exit input like any other and goes through
    // the password.
    bool CloseRequest();
    // Stops the music, the show and the timers, gives the screens and the cursor back, hides
    // the windows and shows the exit message when the settings ask for it. Once.
    void FormClose();
    void MouseTimerTimer();

    bool Closed() const { return m_closed; }
    bool Verifying() const { return m_verifying; }
    ShellTimer& MouseTimer() { return *m_mouseTimer; }

    // The password check (VerifySaverPassword with the host's cursor unless replaced) and the
    // exit message box (the host's ShowMessage unless replaced).
    std::function<bool(std::uint32_t window, bool changeCursor)> verifyPassword;
    std::function<void(const std::string& text)> showExitMessage;

private:
    void SetSaverRunning(bool Leaving, bool ChangeCursor);

    ShellHost& m_host;
    FullscreenWindow& m_window;
    MusicControl& m_music;
    std::unique_ptr<ShellTimer> m_mouseTimer;
    bool m_closed = false;
    // Set once the password (or its absence) let the saver close: only then does a close
    // request close the window.
    bool m_closeConfirmed = false;
    // The password dialog is up: exit input that arrives meanwhile asks nothing more.
    bool m_verifying = false;
    // A close request is being answered.
    bool m_inCloseRequest = false;
};

// The exit message: "nagText" with every "$$" turned into a line break.
std::string ExitMessageText(const std::string& nagText);

}  // namespace shell
