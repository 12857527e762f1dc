/*
 * Drives a FullscreenSaver through a FakeWindow, a FakeHost and a FakeMusic that all append to one
 * shared trace of strings, so each test checks both which calls happen and in what order. SetUp
 * resets the global settings and turns on keyboard-press closing. It wires the window back to the
 * saver and installs a password callback that answers from `answers`. It then shows the saver once
 * and clears the trace, so each test starts with SetUp's show done and an empty trace. TearDown
 * destroys the saver, then the window's runner, then resets the settings again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "settings/saver_setting.h"
#include "shell/core/fullscreen_saver.h"
#include "shell/core/slideshow_runner.h"
#include "shell_core/fake_host.h"

namespace shell_core_test {
namespace {

using settings::SaverSetting;
using shell::FullscreenSaver;
using shell::SaverInput;

// A window that records what the procedures ask of it; its Close() comes back as a close
// request, as a toolkit's does.
class FakeWindow final : public shell::FullscreenWindow {
public:
    // Keeps references to the fixture's host, music and trace, which the fixture declares before
    // the window, so they exist for the whole of the window's life.
    FakeWindow(FakeHost& host, shell::MusicControl& music, std::vector<std::string>& trace)
        : m_host(host), m_music(music), m_trace(trace) {}

    void CoverScreens() override { m_trace.push_back("cover"); }
    shell::SlideshowRunner* Slideshow() override { return runner.get(); }
    // Each call makes a new SlideshowRunner whose timers come from the fake host and whose music
    // control is the fake music, then starts it; the "show" entry lets a test tell a new show from
    // a rerun of the existing one.
    void StartSlideshow() override {
        m_trace.push_back("show");
        runner = std::make_unique<shell::SlideshowRunner>(
            [this](std::function<void()> tick) { return m_host.makeTimer(std::move(tick)); },
            nullptr, nullptr, false, &m_music);
        runner->Start();
    }
    void RepaintShow() override {}
    void YieldInput(bool yielding) override { m_trace.push_back(yielding ? "yield" : "hold"); }
    void ReleaseScreens() override { m_trace.push_back("release"); }
    void HideWindows() override {
        m_trace.push_back("hide");
        visible = false;
    }
    // Records "close" and then asks the saver, as a toolkit close would; "closed" follows only
    // when CloseRequest agrees, and with no saver attached only "close" is recorded.
    void Close() override {
        m_trace.push_back("close");
        if (saver && saver->CloseRequest())
            m_trace.push_back("closed");
    }
    // The password callback expects exactly this handle as the dialog's owner.
    std::uint32_t NativeWindow() const override { return 42; }

    // Set by the fixture right after the saver is made, so that Close can reach it.
    FullscreenSaver* saver = nullptr;
    std::unique_ptr<shell::SlideshowRunner> runner;
    // Only HideWindows clears this, so tests read it to see whether the saver was dismissed.
    bool visible = true;

private:
    FakeHost& m_host;
    shell::MusicControl& m_music;
    std::vector<std::string>& m_trace;
};

class FullscreenSaverTest : public ::testing::Test {
protected:
    void SetUp() override {
        SaverSetting = settings::TSaverSetting{};
        SaverSetting.KeyboardPress = true;
        saver = std::make_unique<FullscreenSaver>(host, window, music);
        window.saver = saver.get();
        saver->verifyPassword = [this](std::uint32_t owner, bool changeCursor) {
            EXPECT_EQ(owner, 42u);
            EXPECT_TRUE(changeCursor);
            trace.push_back("password");
            ++passwordAsked;
            // Runs while the password is being asked, so a test can send input and close requests
            // during the dialog.
            if (whileAsking)
                whileAsking();
            // The answer for this call is picked by `passwordAsked - 1`: with {false, true} the
            // first ask refuses and the second accepts, and an empty list accepts every ask.
            return answers.empty() ? true : answers[std::size_t(passwordAsked - 1)];
        };
        saver->FormShow();
        trace.clear();
    }
    void TearDown() override {
        saver.reset();
        window.runner.reset();
        SaverSetting = settings::TSaverSetting{};
    }
    long count(const std::string& call) const {
        return std::count(trace.begin(), trace.end(), call);
    }
    // The position of the first `call` in the trace (the trace's size when there is none).
    std::size_t at(const std::string& call) const {
        return std::size_t(std::find(trace.begin(), trace.end(), call) - trace.begin());
    }

    // The trace comes first because host, music and window hold references to it, and members are
    // initialized in declaration order.
    std::vector<std::string> trace;
    FakeHost host{trace};
    FakeMusic music{trace};
    FakeWindow window{host, music, trace};
    std::unique_ptr<FullscreenSaver> saver;
    int passwordAsked = 0;
    std::vector<bool> answers;
    std::function<void()> whileAsking;
};

// SetUp's show left the cursor hidden once (count -1) and a runner whose first tick is 100 ms
// away; a second FormShow reuses that runner but covers the screens and starts the music again.
TEST_F(FullscreenSaverTest, ShowingHidesTheCursorCoversTheScreensAndStartsMusicAndShow) {
    // SetUp showed it once.
    EXPECT_EQ(host.cursorCount, -1);
    ASSERT_NE(window.runner, nullptr);
    EXPECT_TRUE(window.runner->Timer().isActive());
    EXPECT_EQ(window.runner->Timer().interval(), 100);
    // A second show runs the show that is there instead of making another.
    shell::SlideshowRunner* first = window.runner.get();
    saver->FormShow();
    EXPECT_EQ(window.runner.get(), first);
    EXPECT_EQ(count("show"), 0);
    EXPECT_EQ(count("cover"), 1);
    EXPECT_EQ(count("music start"), 1);
    EXPECT_LT(at("running"), at("cover"));
}

// Lowering MouseMoveAllowance to 1 shows that asking the password puts it back to
// kMouseMoveAllowance, even when the answer is a refusal.
TEST_F(FullscreenSaverTest, ARefusedPasswordLeavesTheSaverUpAndTheNextGivenOneClosesIt) {
    answers = {false, true};
    SaverSetting.MouseMove = true;
    shell::FullscreenSaver::MouseMoveAllowance = 1;
    EXPECT_FALSE(saver->Input(SaverInput::KeyDown, false));
    EXPECT_EQ(passwordAsked, 1);
    EXPECT_FALSE(saver->Closed());
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(count("close"), 0);
    EXPECT_EQ(count("music stop"), 0);
    // The dialog had the input and the cursor; both went back to the show.
    EXPECT_EQ(trace, (std::vector<std::string>{"yield", "cursor+", "password", "hold", "cursor-"}));
    EXPECT_EQ(host.cursorCount, -1);
    EXPECT_EQ(shell::FullscreenSaver::MouseMoveAllowance, shell::kMouseMoveAllowance);
    ASSERT_NE(window.runner, nullptr);
    EXPECT_TRUE(window.runner->Timer().isActive());

    trace.clear();
    // The second ask is accepted, so this one key ends the saver: the screens are released and the
    // show stopped before the windows are hidden.
    saver->Input(SaverInput::KeyDown, false);
    EXPECT_EQ(passwordAsked, 2);
    EXPECT_TRUE(saver->Closed());
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(count("closed"), 1);
    // The playlist is emptied before the player stops, so the stop starts no other track.
    EXPECT_LT(at("music clear"), at("music stop"));
    EXPECT_LT(at("release"), at("hide"));
    EXPECT_LT(at("not running"), at("hide"));
    EXPECT_FALSE(window.runner->Timer().isActive());
    EXPECT_FALSE(saver->MouseTimer().isActive());
    EXPECT_GE(host.cursorCount, 0);  // the cursor shows again
}

// The default answer accepts, so the outer ask closes the saver; the nested key and close request
// made during it each return false and ask nothing.
TEST_F(FullscreenSaverTest, InputAndCloseRequestsWhileThePasswordIsAskedAskNothingMore) {
    bool closeAllowed = true;
    bool keyHandled = true;
    whileAsking = [&] {
        EXPECT_TRUE(saver->Verifying());
        keyHandled = saver->Input(SaverInput::KeyDown, false);
        saver->TryClose();
        closeAllowed = saver->CloseRequest();
    };
    saver->Input(SaverInput::KeyDown, false);
    EXPECT_EQ(passwordAsked, 1);
    EXPECT_FALSE(keyHandled);
    EXPECT_FALSE(closeAllowed);  // the toolkit keeps the window until the password is given
    EXPECT_TRUE(saver->Closed());
    EXPECT_EQ(count("hide"), 1);
    EXPECT_EQ(count("music stop"), 1);
}

// With no close in progress, each CloseRequest asks the password itself, and the refused first one
// returns false.
TEST_F(FullscreenSaverTest, ACloseRequestFromOutsideGoesThroughThePassword) {
    answers = {false, true};
    EXPECT_FALSE(saver->CloseRequest());
    EXPECT_FALSE(saver->Closed());
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(saver->CloseRequest());
    EXPECT_EQ(passwordAsked, 2);
    EXPECT_TRUE(saver->Closed());
    EXPECT_EQ(count("hide"), 1);
    // The request itself closes the window: no nested close is asked for.
    EXPECT_EQ(count("close"), 0);
}

TEST_F(FullscreenSaverTest, TheExitMessageShowsOnceAfterTheWindowsAreHidden) {
    // The "$$" in the nag text comes out as a line break: "Thanks$$for watching" becomes
    // "Thanks\r\nfor watching".
    SaverSetting.Build_AddNagWindow = true;
    SaverSetting.nagText = "Thanks$$for watching";
    saver->Input(SaverInput::KeyDown, false);
    ASSERT_TRUE(saver->Closed());
    const std::string message = "message Thanks\r\nfor watching";
    EXPECT_EQ(count(message), 1);
    EXPECT_LT(at("hide"), at(message));
    // Whatever comes after the close asks nothing and shows nothing again.
    EXPECT_FALSE(saver->Input(SaverInput::KeyDown, false));
    saver->TryClose();
    EXPECT_TRUE(saver->CloseRequest());
    EXPECT_EQ(count(message), 1);
    EXPECT_EQ(count("hide"), 1);
    EXPECT_EQ(passwordAsked, 1);
}

// A MouseMove input asks the password only once more moves than the allowance have come within one
// tick of the seconds timer: here 2 × kMouseMoveAllowance moves with a tick between them ask
// nothing, and the next one asks.
TEST_F(FullscreenSaverTest, MouseMovesAreToleratedUntilTheSecondsTimerRenewsTheAllowance) {
    SaverSetting.MouseMove = true;
    SaverSetting.KeyboardPress = false;
    // The first timer the host made is the saver's seconds timer, the one with the 1000 ms
    // interval, not the slideshow's.
    FakeTimer& mouseTimer = *host.timers.front();
    EXPECT_EQ(mouseTimer.interval(), 1000);
    for (int i = 0; i < shell::kMouseMoveAllowance; ++i)
        saver->Input(SaverInput::MouseMove, false);
    mouseTimer.fire();
    for (int i = 0; i < shell::kMouseMoveAllowance; ++i)
        saver->Input(SaverInput::MouseMove, false);
    EXPECT_EQ(passwordAsked, 0);
    saver->Input(SaverInput::MouseMove, false);
    EXPECT_EQ(passwordAsked, 1);
    EXPECT_TRUE(saver->Closed());
}

}  // namespace
}  // namespace shell_core_test
