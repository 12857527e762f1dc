// The control hosted in a real Qt widget, paced by a real worker through the Qt event loop.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include "qt_host_fixture.h"

namespace transition {
namespace {

using testing::application;

TEST(QtHostTest, ThreadedTransitionEndsOnTheNewPictureInTheWidget) {
    QApplication& app = application();
    platform::ControlWidget widget;
    TVantuscreen control;
    control.setSurface(&widget);
    widget.setControl(&control);
    widget.resize(64, 48);
    widget.show();

    control.setAutoSize(false);
    control.setCenter(true);
    control.setColor(0x000000);
    control.setStyle(10);
    control.setStep(10);
    control.setDelay(5);
    int frames = 0;
    bool completed = false;
    control.OnProgress = [&](TCustomVantuscreen&) { ++frames; };
    control.OnComplete = [&](TCustomVantuscreen&) {
        completed = true;
        app.quit();
    };
    control.setPicture(testing::solidBitmap(32, 24, 0x0000ff));  // red
    control.Execute();
    QTimer::singleShot(10000, &app, &QApplication::quit);  // a hung run fails, not hangs
    app.exec();

    ASSERT_TRUE(completed);
    EXPECT_EQ(frames, 10);
    const QImage shot = widget.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(64, 48));
    EXPECT_EQ(shot.pixel(16, 12) & 0xffffff, 0xff0000u);   // picture, centred at (16, 12)
    EXPECT_EQ(shot.pixel(47, 35) & 0xffffff, 0xff0000u);
    EXPECT_EQ(shot.pixel(15, 12) & 0xffffff, 0x000000u);   // colour around it
    EXPECT_EQ(shot.pixel(48, 36) & 0xffffff, 0x000000u);
    control.setSurface(nullptr);
    widget.setControl(nullptr);
}

}  // namespace
}  // namespace transition
