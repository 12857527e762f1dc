// The full-screen window in a real Qt event loop (offscreen), driven with synthesized input.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include "platform/code_pages.h"
#include "platform/qt/cursor_display.h"
#include "settings/saver_code_page.h"
#include "shell/fullscreen_form.h"
#include "shell/music_control.h"
#include "shell/run_vantuscreen.h"
#include "shell_fixture.h"
#include "support/iconv_text.h"

namespace shell_test {
namespace {

using settings::SaverSetting;
using shell::TFullscreenForm;

// Records each music call as one word in `trace`, so a test can check the order of calls as a
// single string.
class RecordingMusic final : public shell::MusicControl {
public:
    void StartMusic() override { trace += "start "; }
    void ClearPlaylist() override { trace += "clear "; }
    void StopMusic() override { trace += "stop "; }
    void setMediaPlayerMp3(bool on) override { trace += on ? "mp3:media " : "mp3:mpeg "; }
    std::string trace;
};

enum class Input { Key, Esc, Move, Left, Right, Middle, Wheel };

// Builds one synthesized event at (5,5) and delivers it with `sendEvent`, which handles it at
// once, so the form's state can be checked on the very next line.
void send(QWindow* window, Input input) {
    const QPointF at(5, 5);
    switch (input) {
        case Input::Key:
        case Input::Esc: {
            // Key sends the letter A and Esc sends Escape, both without modifiers.
            QKeyEvent e(QEvent::KeyPress, input == Input::Esc ? Qt::Key_Escape : Qt::Key_A,
                        Qt::NoModifier);
            QCoreApplication::sendEvent(window, &e);
            break;
        }
        case Input::Move: {
            QMouseEvent e(QEvent::MouseMove, at, at, at, Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
            QCoreApplication::sendEvent(window, &e);
            break;
        }
        case Input::Left:
        case Input::Right:
        case Input::Middle: {
            const Qt::MouseButton b = input == Input::Left    ? Qt::LeftButton
                                      : input == Input::Right ? Qt::RightButton
                                                              : Qt::MiddleButton;
            QMouseEvent e(QEvent::MouseButtonPress, at, at, at, b, b, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &e);
            break;
        }
        case Input::Wheel: {
            // A wheel step of 120 angle units upward, with no pixel delta.
            QWheelEvent e(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window, &e);
            break;
        }
    }
}

// The display count is the process's; each saver run starts from 0 as a new process would.
void resetCursorCount() {
    while (platform::cursorDisplayCount() > 0)
        platform::ShowCursor(false);
    while (platform::cursorDisplayCount() < 0)
        platform::ShowCursor(true);
}

class FullscreenFormTest : public ShowTest {
protected:
    void TearDown() override {
        // The count is reset before the base TearDown so a case that fails partway through cannot
        // carry a shown or hidden cursor into the next test.
        resetCursorCount();
        ShowTest::TearDown();
    }
    void SetUp() override {
        ShowTest::SetUp();
        // Gives the show one picture to display.
        SaverSetting.Pictures = {writePicture("a.png", 0x0000ff)};
    }
    std::unique_ptr<TFullscreenForm> showForm() {
        auto form = std::make_unique<TFullscreenForm>(music);
        // Replaces the password check. It counts the calls, requires `changeCursor`, records the
        // cursor count at the moment of asking, and returns whatever `passwordAccepted` is set to.
        form->verifyPassword = [this](std::uint32_t, bool changeCursor) {
            ++passwordAsked;
            EXPECT_TRUE(changeCursor);
            cursorWhileAsking = platform::cursorDisplayCount();
            return passwordAccepted;
        };
        // Records each exit message and whether the form was still visible then; a raw pointer is
        // captured because the unique_ptr is handed back to the caller.
        form->showExitMessage = [this, raw = form.get()](const std::string& text) {
            exitMessages.push_back(text);
            visibleDuringMessage = raw->isVisible();
        };
        form->show();
        // Waits until the form is visible and has a QWindow, because every event is sent to that
        // window.
        EXPECT_TRUE(spinUntil([&] { return form->isVisible() && form->windowHandle(); }));
        return form;
    }

    RecordingMusic music;
    int passwordAsked = 0;
    bool passwordAccepted = true;
    int cursorWhileAsking = 99;
    std::vector<std::string> exitMessages;
    bool visibleDuringMessage = true;
};

// Seven mouse moves close the saver where six do not. With OnlyEscKeyExit, a letter, a click and
// eight moves all leave it open. A middle click and the wheel never close it. With ShowCursor, a
// key closes it even without KeyboardPress, while a left click does not.
TEST_F(FullscreenFormTest, InputEndsTheSaverAsTheExitSettingsSay) {
    struct Case {
        const char* name;
        bool mouseMove, mousePress, keyboardPress, showCursor, onlyEsc;
        std::vector<Input> inputs;
        bool closes;
    } cases[] = {
        {"a key", false, false, true, false, false, {Input::Key}, true},
        {"a key without KeyboardPress", true, true, false, false, false, {Input::Key}, false},
        {"a key with ShowCursor", false, false, false, true, false, {Input::Key}, true},
        {"Esc only: letters and clicks",
         true,
         true,
         true,
         false,
         true,
         {Input::Key, Input::Left, Input::Move, Input::Move, Input::Move, Input::Move, Input::Move,
          Input::Move, Input::Move, Input::Move},
         false},
        {"Esc only: Esc", false, false, false, false, true, {Input::Esc}, true},
        {"six moves",
         true,
         false,
         false,
         false,
         false,
         {Input::Move, Input::Move, Input::Move, Input::Move, Input::Move, Input::Move},
         false},
        {"seven moves",
         true,
         false,
         false,
         false,
         false,
         {Input::Move, Input::Move, Input::Move, Input::Move, Input::Move, Input::Move,
          Input::Move},
         true},
        {"right click", false, true, false, false, false, {Input::Right}, true},
        {"middle click and wheel",
         true,
         true,
         true,
         false,
         false,
         {Input::Middle, Input::Wheel},
         false},
        {"click with ShowCursor", true, true, false, true, false, {Input::Left}, false},
    };
    for (const Case& c : cases) {
        SaverSetting.MouseMove = c.mouseMove;
        SaverSetting.MousePress = c.mousePress;
        SaverSetting.KeyboardPress = c.keyboardPress;
        SaverSetting.ShowCursor = c.showCursor;
        SaverSetting.OnlyEscKeyExit = c.onlyEsc;
        // Each case gets a new form so that exit settings and move counts start fresh.
        auto form = showForm();
        QWindow* window = form->windowHandle();
        for (Input input : c.inputs)
            send(window, input);
        EXPECT_EQ(!form->isVisible(), c.closes) << c.name;
        form->close();
        form.reset();
        // A count that is not negative means destroying the form showed the cursor again.
        EXPECT_GE(platform::cursorDisplayCount(), 0) << c.name;  // the cursor shows again
        resetCursorCount();
    }
}

TEST_F(FullscreenFormTest, ClosingStopsTheMusicFirstAndShowsTheMessageAfterwards) {
    SaverSetting.KeyboardPress = true;
    SaverSetting.Build_AddNagWindow = true;
    SaverSetting.nagText = "Thanks for watching$$www.example.org";
    auto form = showForm();
    // -1 means the cursor was hidden once when the form was shown.
    EXPECT_EQ(platform::cursorDisplayCount(), -1);  // hidden while the saver shows
    // The runner appears only after showing, so the test waits for it before checking the display.
    ASSERT_TRUE(spinUntil([&] { return form->runner() != nullptr; }));
    EXPECT_EQ(form->geometry(), QGuiApplication::primaryScreen()->geometry());

    send(form->windowHandle(), Input::Key);
    EXPECT_FALSE(form->isVisible());
    // "start" comes from showing; closing then switches mp3 playback, clears the playlist and
    // stops the music, in that order.
    EXPECT_EQ(music.trace, "start mp3:mpeg clear stop ");
    ASSERT_EQ(exitMessages.size(), 1u);
    // Each "$$" in nagText becomes a CRLF line break.
    EXPECT_EQ(exitMessages[0], "Thanks for watching\r\nwww.example.org");
    // The message is shown only after the window has been hidden.
    EXPECT_FALSE(visibleDuringMessage);
    // Closing also ends any running transition and stops the show's timer.
    EXPECT_FALSE(form->runner()->Display().Busy());
    EXPECT_FALSE(form->runner()->Timer().isActive());
    EXPECT_EQ(platform::cursorDisplayCount(), 0);
}

TEST_F(FullscreenFormTest, TheMessageIsReadInTheSaversCodePage) {
    SaverSetting.KeyboardPress = true;
    SaverSetting.Build_AddNagWindow = true;
    SaverSetting.nagText = iconv_text::converted("Спасибо!$$До свидания", "CP1251");
    // The nag text is stored as CP1251 bytes, so the saver's code page is set to match; it is set
    // back right after the key press.
    settings::SaverCodePage = 1251;
    auto form = showForm();
    ASSERT_TRUE(spinUntil([&] { return form->runner() != nullptr; }));
    send(form->windowHandle(), Input::Key);
    settings::SaverCodePage = platform::kDefaultCodePage;
    ASSERT_EQ(exitMessages.size(), 1u);
    EXPECT_EQ(exitMessages[0], "Спасибо!\r\nДо свидания");
}

TEST_F(FullscreenFormTest, NoMessageWithoutTheNagSetting) {
    SaverSetting.KeyboardPress = true;
    // Build_AddNagWindow keeps its default, so the text must never be shown.
    SaverSetting.nagText = "Never shown";
    auto form = showForm();
    send(form->windowHandle(), Input::Key);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(exitMessages.empty());
}

TEST_F(FullscreenFormTest, ARefusedPasswordKeepsTheSaverOnWithTheCursorHidden) {
    SaverSetting.MousePress = true;
    SaverSetting.MouseMove = true;
    passwordAccepted = false;
    auto form = showForm();
    // The allowance is a static value. It is set low before the click so the test can see that a
    // refused password brings it back to 6.
    TFullscreenForm::MouseMoveAllowance = 2;
    send(form->windowHandle(), Input::Left);
    EXPECT_EQ(passwordAsked, 1);
    // 0 while the password is asked means the close attempt showed the cursor; afterwards it is
    // hidden again, back at -1.
    EXPECT_EQ(cursorWhileAsking, 0);  // shown by the close attempt
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(platform::cursorDisplayCount(), -1);
    EXPECT_EQ(TFullscreenForm::MouseMoveAllowance, 6);  // the allowance starts afresh
    passwordAccepted = true;
    send(form->windowHandle(), Input::Right);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(platform::cursorDisplayCount(), 0);
}

TEST_F(FullscreenFormTest, ACloseRequestFromOutsideGoesThroughThePassword) {
    // What a window manager's close key or any X client's WM_DELETE_WINDOW turns into.
    passwordAccepted = false;
    auto form = showForm();
    // A close request sent to the QWindow goes through the same password check as user input.
    form->windowHandle()->close();
    EXPECT_EQ(passwordAsked, 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(music.trace.find("stop"), std::string::npos);  // the show goes on
    EXPECT_EQ(platform::cursorDisplayCount(), -1);

    passwordAccepted = true;
    form->windowHandle()->close();
    EXPECT_EQ(passwordAsked, 2);
    EXPECT_FALSE(form->isVisible());
    EXPECT_NE(music.trace.find("stop"), std::string::npos);
}

TEST_F(FullscreenFormTest, ClosedInTheMiddleOfATransition) {
    SaverSetting.KeyboardPress = true;
    SaverSetting.EffectSpeed2 = 5;  // a long transition
    auto form = showForm();
    // Waits until a transition is actually running, so the key press lands in the middle of it.
    ASSERT_TRUE(spinUntil([&] { return form->runner() && form->runner()->Display().Busy(); }));
    send(form->windowHandle(), Input::Key);
    EXPECT_FALSE(form->runner()->Display().Busy());
    form.reset();
    // Lets pending events run after the form is destroyed, so a late timer or callback aimed at
    // the destroyed form would show up here.
    spinFor(100);
}

}  // namespace
}  // namespace shell_test
