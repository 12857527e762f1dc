// Every style's frames as the X server shows them: the control hosted in the real Qt widget on
// a private X server, each frame presented the way the saver presents it, then the window's
// pixels read back from the server and compared with the view the control composed. A frame
// that presents less than it changed leaves stale pixels on the screen and fails here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "platform/qt/control_widget.h"
#include "raster/canvas.h"
#include "raster/random.h"
#include "support/x_session.h"
#include "transition/vantuscreen.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

// Bands of colour with a gradient, different for each seed: every style shows a difference.
raster::Bitmap stripes(unsigned seed) {
    raster::Bitmap b(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const unsigned band = unsigned(x / 12 + y / 8) + seed;
            b.setPixelColor(x, y,
                            raster::rgb(std::uint8_t(band * 70 + x), std::uint8_t(band * 40 + y),
                                        std::uint8_t(seed * 120 + x + y)));
        }
    }
    return b;
}

// The first pixel (y * width + x) where the window differs from the composed frame, or -1.
int firstDifference(const QImage& shot, const raster::Bitmap& frame) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // ColorRef has red in the low byte, QRgb in the high one.
            const raster::ColorRef c = frame.pixelColor(x, y);
            const std::uint32_t want = std::uint32_t(raster::redOf(c)) << 16 |
                                       std::uint32_t(raster::greenOf(c)) << 8 | raster::blueOf(c);
            if ((shot.pixel(x, y) & 0xffffffu) != want) return y * kWidth + x;
        }
    }
    return -1;
}

// Counts the pixels each paint presents.
class CountingWidget : public platform::ControlWidget {
public:
    long long presented = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        for (const QRect& r : event->region()) presented += (long long)r.width() * r.height();
        ControlWidget::paintEvent(event);
    }
};

// Paints the frame as the saver's pacing presents it (at once, then the events handled) and
// reads the window back from the server.
QImage presentAndCapture(CountingWidget& widget) {
    widget.repaintNow();
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(widget.winId()).toImage();
}

class PresentedFramesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        session = std::make_unique<shell_test::XSession>("320x240x24");
        if (!session->ok()) return;
        setenv("DISPLAY", session->display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "screen_tests";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
        session.reset();
    }

    // Hosts the control, paced by hand, in the widget at the frames' size, shows it and waits,
    // handling events, until the server shows the control's own paint: in a colour of its own
    // first (an unpainted window is black), then black.
    static bool showPainted(CountingWidget& widget, transition::TVantuscreen& control) {
        widget.setControl(&control);
        widget.setGeometry(0, 0, kWidth, kHeight);
        control.setAutoSize(false);
        control.setThreaded(false);
        control.setManual(true);
        widget.show();
        const auto showsColour = [&](raster::ColorRef colour, std::uint32_t rgb) {
            control.setColor(colour);
            for (int i = 0; i < 500; ++i) {
                QCoreApplication::processEvents();
                if (session->pixel(widget.winId(), 0, 0) == rgb) return true;
                QThread::msleep(10);
            }
            return false;
        };
        return showsColour(raster::rgb(0x20, 0x30, 0x40), 0x203040) && showsColour(0, 0);
    }

    static inline std::unique_ptr<shell_test::XSession> session;
    static inline QApplication* app = nullptr;
};

TEST_F(PresentedFramesTest, EveryFrameOfEveryStyleReachesTheScreenAsComposed) {
    ASSERT_TRUE(app) << "no X server (Xvfb) could be started";
    CountingWidget widget;
    transition::TVantuscreen control;
    ASSERT_TRUE(showPainted(widget, control));
    control.setStep(7);

    std::uint64_t checksum = 0;
    // The pixels presented by the clip-region styles, by the styles that reveal the new
    // picture in place and by the library's reveals (blinds to turning shapes), and what
    // presenting every frame whole would have taken.
    long long regionPresented = 0, regionWhole = 0, revealPresented = 0, revealWhole = 0;
    long long libraryPresented = 0, libraryWhole = 0;
    const std::set<int> reveals = {5, 6, 11, 12, 22, 23, 28, 29, 43, 44, 45, 46, 53, 54, 55};
    unsigned seed = 0;
    for (int style = 1; style <= 150; ++style) {
        control.setStyle(effects::TShowStyle(style));
        control.setReverse(style % 5 == 0);
        control.setPicture(stripes(++seed % 3));
        raster::RandSeed(std::uint32_t(style));
        control.Execute();
        for (int i = 0; i <= 100 / 7 + 1 && control.Busy(); ++i) {
            const int progress = control.Reverse() ? 100 - 7 * i : 7 * i;
            const long long before = widget.presented;
            control.setProgress(progress);
            const QImage shot = presentAndCapture(widget);
            if (style >= 58 && style <= 117) {
                regionPresented += widget.presented - before;
                regionWhole += kWidth * kHeight;
            }
            if (style >= 136) {
                libraryPresented += widget.presented - before;
                libraryWhole += kWidth * kHeight;
            }
            // A run backwards presents each frame whole: what it uncovers is not tracked.
            if (reveals.contains(style) && !control.Reverse()) {
                revealPresented += widget.presented - before;
                revealWhole += kWidth * kHeight;
            }
            ASSERT_EQ(shot.size(), QSize(kWidth, kHeight));
            const raster::Bitmap& frame = control.ScreenBitmap();
            const int at = firstDifference(shot, frame);
            ASSERT_EQ(at, -1) << "style " << style << " progress " << control.Progress()
                              << " pixel (" << at % kWidth << ", " << at / kWidth << ")";
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    checksum = checksum * 1099511628211ull ^ (shot.pixel(x, y) & 0xffffffu);
        }
        control.Stop();
    }
    // Those frames present only the bands that changed.
    EXPECT_LT(regionPresented, regionWhole * 3 / 4);
    EXPECT_LT(revealPresented, revealWhole / 4);
    EXPECT_LT(libraryPresented, libraryWhole * 3 / 4);
    std::printf("clip-region styles presented %lld of %lld pixels, reveals %lld of %lld, library"
                " reveals %lld of %lld\n",
                regionPresented, regionWhole, revealPresented, revealWhole, libraryPresented,
                libraryWhole);
    std::printf("checksum of the captured frames: %016llx\n",
                static_cast<unsigned long long>(checksum));
    widget.setControl(nullptr);
}

// Handlers may draw on the frame before and after the style. A frame whose area is the whole
// picture (all but the piece styles, which mark only their piece) brings what they draw to the
// screen too: clip regions, the fade, a push, library reveals.
TEST_F(PresentedFramesTest, WhatHandlersDrawOnAFrameReachesTheScreen) {
    ASSERT_TRUE(app) << "no X server (Xvfb) could be started";
    CountingWidget widget;
    transition::TVantuscreen control;
    ASSERT_TRUE(showPainted(widget, control));
    // A mark in a corner far from the others, in a colour of its own on every frame.
    const auto mark = [](int x, int y, int progress) {
        return [=](transition::TCustomVantuscreen&, raster::Bitmap&, raster::Bitmap& screen) {
            raster::fillRect(screen, raster::Rect::fromOriginSize(x, y, 6, 5),
                             raster::rgb(std::uint8_t(progress * 37), 200, 90));
        };
    };
    for (const int style : {64, 92, 118, 130, 137, 143}) {
        for (const bool before : {false, true}) {
            control.OnBeforeNewFrame = nullptr;
            control.OnAfterNewFrame = nullptr;
            control.setStyle(effects::TShowStyle(style));
            control.setPicture(stripes(unsigned(style + before)));
            control.Execute();
            // Every other frame has the handler, so that each kind of frame follows the other.
            for (int progress = 5; progress < 100 && control.Busy(); progress += 9) {
                const bool marked = progress % 2 == 0;
                control.OnBeforeNewFrame = nullptr;
                control.OnAfterNewFrame = nullptr;
                if (marked && before) control.OnBeforeNewFrame = mark(2, 2, progress);
                if (marked && !before) control.OnAfterNewFrame = mark(kWidth - 9, kHeight - 8, progress);
                control.setProgress(progress);
                const QImage shot = presentAndCapture(widget);
                const int at = firstDifference(shot, control.ScreenBitmap());
                ASSERT_EQ(at, -1) << "style " << style << (before ? " before" : " after")
                                  << " progress " << progress << " pixel (" << at % kWidth
                                  << ", " << at / kWidth << ")";
            }
            control.Stop();
        }
    }
    widget.setControl(nullptr);
}

}  // namespace
