// What the Qt host passes between the control and the window system: where the control lies in
// its parent, its size while hidden, paints, pacing without a worker, mouse input, Enabled and
// Visible.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTimer>

#include <memory>
#include <string>

#include "qt_host_fixture.h"

namespace transition {
namespace {

using testing::application;
using testing::PaintLogWidget;
using testing::runEventsUntil;
using testing::solidBitmap;

// A host widget inside a larger parent, with its control.
struct Placed {
    Placed() {
        parent.resize(200, 150);
        widget = new PaintLogWidget(&parent);
        widget->setGeometry(40, 30, 40, 30);
        widget->control = &control;
        widget->setControl(&control);
        control.setAutoSize(false);
        control.setThreaded(false);
        control.setDelay(0);
        parent.show();
        runEventsUntil([] { return false; }, 20);  // first exposure
    }
    ~Placed() { widget->setControl(nullptr); }
    struct ApplicationFirst {
        ApplicationFirst() { application(); }
    } applicationFirst;
    QWidget parent;
    PaintLogWidget* widget;  // owned by parent
    TVantuscreen control;
};

TEST(QtHostTest, FrameMarksItsRectangleInTheHostWhereverTheHostLies) {
    Placed placed;
    TVantuscreen& control = placed.control;
    EXPECT_EQ(control.Left(), 40);
    EXPECT_EQ(control.Top(), 30);
    control.setStyle(5);  // reveal from left: the frame changes (0, 0, DX, H)
    control.setManual(true);
    control.setPicture(solidBitmap(40, 30, 0x00ff00));
    control.Execute();
    placed.widget->regions.clear();
    control.setProgress(50);  // DX = 20
    ASSERT_FALSE(placed.widget->regions.empty());
    EXPECT_EQ(placed.widget->regions.front(), QRegion(0, 0, 20, 30));
    control.Stop();

    // Placing the control places its host; moving the host moves the control.
    control.setBounds(10, 20, 40, 30);
    EXPECT_EQ(placed.widget->geometry(), QRect(10, 20, 40, 30));
    placed.widget->move(60, 70);
    EXPECT_EQ(control.Left(), 60);
    EXPECT_EQ(control.Top(), 70);
}

TEST(QtHostTest, AutoSizeFollowsThePictureAtOnceWhileTheHostIsHidden) {
    application();
    platform::ControlWidget widget;
    TVantuscreen control;
    widget.setControl(&control);
    ASSERT_FALSE(widget.isVisible());
    control.setCenter(true);
    control.setPicture(solidBitmap(30, 20, 0x00ff00));
    EXPECT_EQ(control.Width(), 30);
    EXPECT_EQ(control.Height(), 20);
    EXPECT_EQ(widget.size(), QSize(30, 20));
    widget.setControl(nullptr);
}

TEST(QtHostTest, OnePaintAssemblesTheViewOnceForAllItsRectangles) {
    Placed placed;
    TVantuscreen& control = placed.control;
    control.setColor(0x0000ff);
    testing::runEventsFor(20);  // the repaint of the colour change
    const std::uint64_t before = control.ViewAssemblies();
    placed.widget->regions.clear();
    placed.widget->update(QRegion(0, 0, 5, 5) + QRegion(30, 20, 5, 5));
    ASSERT_TRUE(runEventsUntil([&] { return !placed.widget->regions.empty(); }));
    ASSERT_EQ(placed.widget->regions.size(), 1u);
    ASSERT_EQ(placed.widget->regions.front().rectCount(), 2);
    EXPECT_EQ(control.ViewAssemblies(), before + 1);
    const QImage shot = placed.widget->grab().toImage();
    EXPECT_EQ(shot.pixel(32, 22) & 0xffffffu, 0xff0000u);  // both rectangles presented
    EXPECT_EQ(shot.pixel(2, 2) & 0xffffffu, 0xff0000u);
}

TEST(QtHostTest, PacingWithoutAWorkerHandlesMessagesEveryFrame) {
    // With Delay 0 every frame takes at least Delay; messages are handled all the same, so the
    // library styles, which reach the screen on the next paint, show their frames as they come.
    Placed placed;
    TVantuscreen& control = placed.control;
    control.setStyle(130);
    control.setStep(10);
    control.setPicture(solidBitmap(40, 30, 0x00ff00));
    int progressWhenPosted = -1;
    QTimer::singleShot(0, [&] { progressWhenPosted = control.Busy() ? control.Progress() : -1; });
    placed.widget->progress.clear();
    control.Execute();
    EXPECT_GT(progressWhenPosted, 0);
    EXPECT_LT(progressWhenPosted, 100);
    int midRunPaints = 0;
    for (const int p : placed.widget->progress) midRunPaints += p > 0 && p < 100;
    EXPECT_GE(midRunPaints, 5);  // 10 frames; each handled by at least one paint but the last
}

// Records the mouse events of a control as text.
struct MouseLog {
    explicit MouseLog(TCustomVantuscreen& control) {
        const auto name = [](TMouseButton b) {
            return b == TMouseButton::Left ? "L" : b == TMouseButton::Right ? "R" : "M";
        };
        const auto shift = [](TShiftState s) {
            std::string t;
            if (s & platform::kShiftKey) t += "+shift";
            if (s & platform::kLeftButton) t += "+left";
            if (s & platform::kDoubleClick) t += "+double";
            return t;
        };
        control.OnClick = [this](TCustomVantuscreen&) { log.push_back("click"); };
        control.OnDblClick = [this](TCustomVantuscreen&) { log.push_back("dblclick"); };
        control.OnMouseDown = [=, this](TCustomVantuscreen&, TMouseButton b, TShiftState s, int x, int y) {
            log.push_back(std::string("down ") + name(b) + shift(s) + " " + std::to_string(x) + "," + std::to_string(y));
        };
        control.OnMouseUp = [=, this](TCustomVantuscreen&, TMouseButton b, TShiftState s, int x, int y) {
            log.push_back(std::string("up ") + name(b) + shift(s) + " " + std::to_string(x) + "," + std::to_string(y));
        };
        control.OnMouseMove = [=, this](TCustomVantuscreen&, TShiftState s, int x, int y) {
            log.push_back("move" + shift(s) + " " + std::to_string(x) + "," + std::to_string(y));
        };
    }
    std::vector<std::string> log;
};

void send(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons held, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, held, keys);
    QCoreApplication::sendEvent(&widget, &event);
}

void click(QWidget& widget, QPoint down, QPoint up, Qt::MouseButton button = Qt::LeftButton) {
    send(widget, QEvent::MouseButtonPress, down, button, button);
    send(widget, QEvent::MouseButtonRelease, up, button, Qt::NoButton);
}

TEST(QtHostTest, MouseInputReachesTheControlAsClicksPressesMovesAndReleases) {
    Placed placed;
    MouseLog mouse(placed.control);
    QWidget& w = *placed.widget;
    using Log = std::vector<std::string>;

    send(w, QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    send(w, QEvent::MouseMove, {7, 8}, Qt::NoButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, {9, 9}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(mouse.log, (Log{"down L+shift+left 5,6", "move+left 7,8", "click", "up L 9,9"}));

    mouse.log.clear();
    click(w, {5, 5}, {60, 5});                   // released outside: no click
    click(w, {5, 5}, {5, 5}, Qt::RightButton);  // only the left button clicks
    EXPECT_EQ(mouse.log, (Log{"down L+left 5,5", "up L 60,5", "down R 5,5", "up R 5,5"}));

    mouse.log.clear();
    click(w, {3, 3}, {3, 3});
    send(w, QEvent::MouseButtonDblClick, {3, 3}, Qt::LeftButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, {3, 3}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(mouse.log, (Log{"down L+left 3,3", "click", "up L 3,3", "dblclick",
                              "down L+left+double 3,3", "up L 3,3"}));

    // A disabled control hears nothing; Enabled and Visible reach the host.
    mouse.log.clear();
    placed.control.setEnabled(false);
    EXPECT_FALSE(w.isEnabled());
    click(w, {3, 3}, {3, 3});
    send(w, QEvent::MouseMove, {4, 4}, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(mouse.log.empty());
    placed.control.setEnabled(true);
    placed.control.setVisible(false);
    EXPECT_FALSE(w.isVisible());
    placed.control.setVisible(true);
    EXPECT_TRUE(w.isVisible());
}

TEST(QtHostTest, OwnerMayFreeTheControlFromOnClick) {
    application();
    platform::ControlWidget widget;
    widget.resize(20, 20);
    auto control = std::make_unique<TVantuscreen>();
    widget.setControl(control.get());
    bool released = false;
    control->OnMouseUp = [&](auto&, auto, auto, int, int) { released = true; };
    control->OnClick = [&control](TCustomVantuscreen&) { control.reset(); };
    click(widget, {2, 2}, {2, 2});
    EXPECT_EQ(control, nullptr);
    EXPECT_FALSE(released);
    click(widget, {2, 2}, {2, 2});  // the host no longer reaches the freed control
    widget.repaint();
}

}  // namespace
}  // namespace transition
