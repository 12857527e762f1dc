/*
 * Runs a full-screen show from showing to closing, with the password check between exit input and
 * the close. Input passes a fresh snapshot of SaverSetting and the shared static allowance to
 * ApplicationMessage, and a one-second timer refills the allowance. Exit input goes to TryClose,
 * which asks for the password. It then either asks the window to close, which comes back through
 * CloseRequest, or runs FormClose directly when already inside a close request. Once m_closed is
 * set, Input, TryClose and CloseRequest do no further closing work.
 */
#include "shell/core/fullscreen_saver.h"

#include "raster/random.h"
#include "settings/saver_code_page.h"
#include "settings/saver_setting.h"
#include "shell/core/music_control.h"
#include "shell/core/password_steps.h"
#include "shell/core/slideshow_runner.h"

namespace shell {
namespace {

using settings::SaverSetting;

// Copied at each input, so a change to SaverSetting takes effect with the next event.
ExitSettings exitSettings() {
    ExitSettings s;
    s.MouseMove = SaverSetting.MouseMove;
    s.MousePress = SaverSetting.MousePress;
    s.KeyboardPress = SaverSetting.KeyboardPress;
    s.ShowCursor = SaverSetting.ShowCursor;
    s.OnlyEscKeyExit = SaverSetting.OnlyEscKeyExit;
    return s;
}

}  // namespace

// Static, so every instance shares one count.
int FullscreenSaver::MouseMoveAllowance = kMouseMoveAllowance;

std::string ExitMessageText(const std::string& nagText) {
    std::string text;
    for (std::size_t i = 0; i < nagText.size(); ++i) {
        // Near the end, compare looks at fewer than two characters, so a final lone '$' is kept:
        // "a$$b" gives "a\r\nb" and "$$$" gives "\r\n$".
        if (nagText.compare(i, 2, "$$") == 0) {
            text += "\r\n";
            ++i;
        } else {
            text += nagText[i];
        }
    }
    return text;
}

FullscreenSaver::FullscreenSaver(ShellHost& host, FullscreenWindow& window, MusicControl& music)
    : m_host(host), m_window(window), m_music(music) {
    // Both lambdas hold the host by reference, so the host must outlive the saver.
    verifyPassword = [&host](std::uint32_t owner, bool changeCursor) {
        return VerifySaverPassword(owner, changeCursor, host);
    };
    showExitMessage = [&host](const std::string& text) { host.ShowMessage(text); };
    // The timer calls back into this object; FormClose stops it, and the unique_ptr destroys it
    // with the saver.
    m_mouseTimer = host.makeTimer([this] { MouseTimerTimer(); });
    m_mouseTimer->setInterval(1000);
    m_mouseTimer->start();
    FormCreate();
}

FullscreenSaver::~FullscreenSaver() = default;

void FullscreenSaver::FormCreate() {
    raster::RandomizeFromClock();
    MouseMoveAllowance = kMouseMoveAllowance;
}

void FullscreenSaver::FormShow() {
    SetSaverRunning(false, !SaverSetting.ShowCursor);
    // Whether a password is required is read once, at show time.
    m_host.GuardAgainstInterrupts(SaverPasswordRequired());
    m_window.CoverScreens();
    m_music.StartMusic();
    // On a later show the existing slideshow runs again instead of a new one being created.
    if (SlideshowRunner* runner = m_window.Slideshow()) {
        runner->Display().Execute();
    } else {
        m_window.StartSlideshow();
    }
    m_window.RepaintShow();
}

void FullscreenSaver::MouseTimerTimer() {
    MouseMoveAllowance = kMouseMoveAllowance;
}

bool FullscreenSaver::Input(SaverInput input, bool isEscKey) {
    if (m_closed || input == SaverInput::Other)
        return false;
    const ExitDecision decision =
        ApplicationMessage(exitSettings(), input, isEscKey, MouseMoveAllowance);
    if (decision.tryClose)
        TryClose();
    return decision.handled;
}

void FullscreenSaver::TryClose() {
    // While the dialog is up, further exit input returns here without asking again.
    if (m_closed || m_verifying)
        return;
    // The password dialog needs the input and a place in front.
    m_window.YieldInput(true);
    m_host.ShowCursor(true);
    m_verifying = true;
    const bool confirmed = verifyPassword(m_window.NativeWindow(), true);
    m_verifying = false;
    if (confirmed) {
        m_closeConfirmed = true;
        // Inside a close request the request itself closes the window (a toolkit ignores a
        // nested close), so the closing steps run here.
        if (m_inCloseRequest) {
            FormClose();
        } else {
            // Outside a close request, the window's close comes back through CloseRequest, which
            // now finds m_closeConfirmed set and runs FormClose.
            m_window.Close();
        }
    }
    m_window.YieldInput(false);
    if (!SaverSetting.ShowCursor)
        m_host.ShowCursor(false);
    // The count is refilled so that moves made while the dialog was up do not count against the
    // next attempt.
    MouseMoveAllowance = kMouseMoveAllowance;
}

bool FullscreenSaver::CloseRequest() {
    if (!m_closeConfirmed) {
        // The flag makes a confirmed TryClose run FormClose itself. When the password is refused,
        // false keeps the window open.
        m_inCloseRequest = true;
        TryClose();
        m_inCloseRequest = false;
        if (!m_closeConfirmed)
            return false;
    }
    // Skipped when TryClose already ran FormClose inside this request.
    if (!m_closed)
        FormClose();
    return true;
}

void FullscreenSaver::SetSaverRunning(bool Leaving, bool ChangeCursor) {
    // Leaving true marks the saver as not running and shows the cursor; false marks it running and
    // hides the cursor.
    m_host.SetScreenSaverRunning(!Leaving);
    if (ChangeCursor)
        m_host.ShowCursor(Leaving);
}

void FullscreenSaver::FormClose() {
    // Set first, so input arriving during the teardown is ignored.
    m_closed = true;
    m_music.ClearPlaylist();
    m_music.StopMusic();
    if (SlideshowRunner* runner = m_window.Slideshow()) {
        runner->Display().Stop();
        runner->Timer().stop();
    }
    m_mouseTimer->stop();
    m_window.ReleaseScreens();
    SetSaverRunning(true, true);
    m_window.HideWindows();
    if (SaverSetting.Build_AddNagWindow && !SaverSetting.nagText.empty()) {
        // The text is converted from the saver's code page to UTF-8 before each "$$" becomes a
        // line break.
        showExitMessage(ExitMessageText(settings::SaverTextToUtf8(SaverSetting.nagText)));
    }
}

}  // namespace shell
