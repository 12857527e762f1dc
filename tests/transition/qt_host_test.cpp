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

TEST(QtHostTest, TheViewReachesEveryKindOfPaintTargetAlike) {
    // A 32-bit image is written straight, also where the widget lands off its corner; other
    // formats get the view through the widget's painter. Each shows the centred picture on the
    // colour, pixel for pixel, and leaves the target around the widget alone.
    application();
    platform::ControlWidget widget;
    TVantuscreen control;
    widget.setControl(&control);
    widget.resize(40, 30);
    control.setAutoSize(false);
    control.setCenter(true);
    control.setColor(0x302010);
    raster::Bitmap picture(17, 9);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 17; ++x) picture.setPixelColor(x, y, raster::ColorRef(x * 15 | y * 28 << 8 | 0x40 << 16));
    }
    control.setPicture(picture);
    control.setThreaded(false);
    control.setDelay(0);
    control.setStep(100);
    control.Execute();
    const QRect placed(11, 10, 17, 9);  // the picture, centred
    const auto expected = [&](int x, int y) -> QRgb {
        const raster::ColorRef c =
            placed.contains(x, y) ? picture.pixelColor(x - placed.left(), y - placed.top()) : 0x302010;
        return qRgb(int(raster::redOf(c)), int(raster::greenOf(c)), int(raster::blueOf(c)));
    };
    struct Target {
        QImage::Format format;
        QPoint at;
    };
    const Target targets[] = {{QImage::Format_RGB32, {0, 0}},
                              {QImage::Format_RGB32, {7, 5}},
                              {QImage::Format_ARGB32_Premultiplied, {3, 2}},
                              {QImage::Format_RGB888, {7, 5}},
                              {QImage::Format_RGB16, {0, 0}}};
    for (const Target& t : targets) {
        QImage image(60, 40, t.format);
        image.fill(QColor(0, 0, 255));
        widget.render(&image, t.at);
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QPoint in(x - t.at.x(), y - t.at.y());
                const QRgb want = QRect(0, 0, 40, 30).contains(in) ? expected(in.x(), in.y())
                                                                  : qRgb(0, 0, 255);
                QRgb got = image.pixel(x, y);
                if (t.format == QImage::Format_RGB16) {
                    // Five or six bits a channel: compare what survives.
                    got &= 0xf8fcf8u;
                    if (got != (want & 0xf8fcf8u)) ++wrong;
                } else if ((got & 0xffffffu) != (want & 0xffffffu)) {
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "format " << int(t.format) << " at " << t.at.x() << "," << t.at.y();
    }
    widget.setControl(nullptr);
}

}  // namespace
}  // namespace transition
