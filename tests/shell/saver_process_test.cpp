// The saver as a user meets it: the program started as a process against a real X server.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "support/x_session.h"

namespace shell_test {
namespace {

constexpr std::uint32_t kRed = 0xff0000;  // as the screen shows it

std::string programPath() {
    return std::string(IMAGESAVER_BIN_DIR) + "/imagesaver";
}

bool haveCommand(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A saver named "My Saver" in a folder of its own: a link to the program, its settings file and
// one red picture; the single-instance lock in a runtime folder of its own.
class SaverProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveCommand("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(folder.isValid());
        saver = path("My Saver");
        ASSERT_EQ(::symlink(programPath().c_str(), saver.c_str()), 0);
        writeRedPicture();
        writeSettings("0");
        ::mkdir(path("run").c_str(), 0700);
    }

    void writeSettings(const std::string& backgroundColor, const std::string& more = "",
                       const char* mouseMove = "0") const {
        std::ofstream(path("My Saver.002"))
            << "[Set]\nuseeffects=10,\nImageInterval=30\nEffectSpeed2=1\n" << more
            << "BackgroundColor=" << backgroundColor
            << "\nKeyboardPress=1\nMouseMove=" << mouseMove << "\nMousePress=1\n"
               "[Caption]\nPosition=0\n[Pictures]\nred.bmp=1\n";
    }

    // A 400x300 red picture as a 24-bit BMP (plain bytes).
    void writeRedPicture() {
        const int w = 400, h = 300, rowBytes = w * 3;
        std::string bmp = "BM";
        auto put32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bmp += char((v >> (8 * i)) & 0xff);
        };
        auto put16 = [&](std::uint16_t v) {
            bmp += char(v & 0xff);
            bmp += char(v >> 8);
        };
        put32(54 + rowBytes * h);
        put32(0);
        put32(54);
        put32(40);
        put32(w);
        put32(h);
        put16(1);
        put16(24);
        put32(0);
        put32(rowBytes * h);
        put32(2835);
        put32(2835);
        put32(0);
        put32(0);
        for (int i = 0; i < w * h; ++i)
            bmp += std::string("\x00\x00\xff", 3);
        std::ofstream(path("red.bmp"), std::ios::binary) << bmp;
    }

    std::string path(const std::string& name) const {
        return folder.filePath(QString::fromStdString(name)).toStdString();
    }
    std::map<std::string, std::string> environment(const XSession& x) const {
        // Under LeakSanitizer, what the libraries below us keep by design is not ours to report.
        const std::string suppressions =
            std::string(IMAGESAVER_SOURCE_DIR) + "/tests/support/third_party_leaks.supp";
        return {{"DISPLAY", x.display()},
                {"QT_QPA_PLATFORM", ""},
                {"XDG_RUNTIME_DIR", path("run")},
                {"WAYLAND_DISPLAY", ""},
                {"LSAN_OPTIONS", "suppressions=" + suppressions + ":print_suppressions=0"}};
    }
    std::string readFile(const std::string& name) const {
        std::ifstream in(path(name));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    QTemporaryDir folder;
    std::string saver;
};

TEST_F(SaverProcessTest, FullScreenShowsThePictureAndAKeyEndsIt) {
    XSession x;
    ASSERT_TRUE(x.ok());
    Process first({saver, "/s"}, environment(x), path("first.err"));
    // The picture, centred on the 640x480 screen, within seconds.
    EXPECT_TRUE(x.waitForPixel(x.root(), 320, 240, kRed, 10000)) << readFile("first.err");
    EXPECT_EQ(x.pixel(x.root(), 5, 5), 0x000000u);  // the background colour around it

    // A second start while it runs ends at once and leaves the first alone.
    Process second({saver, "/s"}, environment(x));
    EXPECT_EQ(second.waitExit(5000), 0);
    EXPECT_TRUE(first.running());

    if (!haveCommand("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    const std::string key = "DISPLAY=" + x.display() + " xdotool key a";
    ASSERT_EQ(std::system(key.c_str()), 0);
    EXPECT_EQ(first.waitExit(5000), 0) << readFile("first.err");
}

TEST_F(SaverProcessTest, AKeyEndsTheSaverWhileALargePictureLoads) {
    if (!haveCommand("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    // A 50-megapixel picture shown every second: it loads again for each turn, and the key
    // lands half way through the interval after it first shows, while the next load is under
    // way (a saver that loads at the tick is then loading too).
    QImage big(8660, 5774, QImage::Format_RGB32);
    ASSERT_FALSE(big.isNull());
    big.fill(QColor(255, 0, 0));
    ASSERT_TRUE(big.save(QString::fromStdString(path("big.png")), "PNG", 0));
    big = QImage();
    std::ofstream(path("My Saver.002"))
        << "[Set]\nuseeffects=10,\nImageInterval=1\nEffectSpeed2=1\nBackgroundColor=0\n"
           "KeyboardPress=1\nMouseMove=0\nMousePress=1\n[Caption]\nPosition=0\n"
           "[Pictures]\nbig.png=1\n";
    XSession x;
    ASSERT_TRUE(x.ok());
    Process saverRun({saver, "/s"}, environment(x), path("saver.err"));
    ASSERT_TRUE(x.waitForPixel(x.root(), 320, 240, kRed, 30000)) << readFile("saver.err");
    ::usleep(1500 * 1000);
    ASSERT_EQ(std::system(("DISPLAY=" + x.display() + " xdotool key a").c_str()), 0);
    // The user-interface thread never waits on the load: the exit comes at once (well within
    // this bound, which only keeps a loaded machine from failing the test). Under a sanitizer
    // the exit itself (Qt's teardown, the leak check of the whole heap) takes seconds, and a
    // load of this picture far longer still.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int kExitBoundMs = 6000;
#else
    constexpr int kExitBoundMs = 1500;
#endif
    EXPECT_EQ(saverRun.waitExit(kExitBoundMs), 0) << readFile("saver.err");
}

TEST_F(SaverProcessTest, EveryFurtherScreenIsCoveredInTheBackgroundColour) {
    if (!haveCommand("xrandr"))
        GTEST_SKIP() << "xrandr is not installed";
    writeSettings("16711680");  // blue
    // Two monitors side by side on one screen: 640x480 (the primary) and 320x240 right of it.
    XSession x("960x480x24");
    ASSERT_TRUE(x.ok());
    const std::string xrandr = "DISPLAY=" + x.display() + " xrandr --setmonitor ";
    ASSERT_EQ(std::system((xrandr + "left 640/169x480/127+0+0 screen").c_str()), 0);
    ASSERT_EQ(std::system((xrandr + "right 320/85x240/63+640+0 none").c_str()), 0);
    Process saverRun({saver, "/s"}, environment(x), path("saver.err"));
    EXPECT_TRUE(x.waitForPixel(x.root(), 320, 240, kRed, 10000)) << readFile("saver.err");
    EXPECT_TRUE(x.waitForPixel(x.root(), 5, 5, 0x0000ff, 5000));      // around the picture
    EXPECT_TRUE(x.waitForPixel(x.root(), 800, 100, 0x0000ff, 5000));  // the second monitor
}

TEST_F(SaverProcessTest, HeadsThatOnlyXineramaReportsAreCoveredAndWatched) {
    if (!haveCommand("Xephyr") || !haveCommand("xdotool"))
        GTEST_SKIP() << "Xephyr or xdotool is not installed";
    writeSettings("16711680", "", "1");  // blue; a move ends it
    XSession host("1024x768x24");
    ASSERT_TRUE(host.ok());
    // RandR reports the first head only.
    auto x = XSession::nested(host, {"-screen", "640x480", "-screen", "320x240", "+xinerama"});
    ASSERT_TRUE(x->ok());
    Process saverRun({saver, "/s"}, environment(*x), path("saver.err"));
    ASSERT_TRUE(x->waitForPixel(x->root(), 320, 240, kRed, 10000)) << readFile("saver.err");
    EXPECT_TRUE(x->waitForPixel(x->root(), 800, 100, 0x0000ff, 5000));  // the second head
    // Moving the pointer over there ends the saver (a few moves are tolerated). The pointer is
    // held from a moment after the covers show (later still under a sanitizer or on a loaded
    // machine), so the moves come again, a burst a second, until the saver ends.
    std::string moves = "DISPLAY=" + x->display() + " xdotool";
    for (int i = 0; i < 12; ++i)
        moves += " mousemove " + std::to_string(700 + 10 * i) + " " + std::to_string(50 + 10 * i);
    std::optional<int> exit;
    for (int burst = 0; burst < 10 && !exit; ++burst) {
        ASSERT_EQ(std::system(moves.c_str()), 0);
        exit = saverRun.waitExit(1000);
    }
    if (!exit)
        exit = saverRun.waitExit(5000);
    EXPECT_EQ(exit, 0) << readFile("saver.err");
}

TEST_F(SaverProcessTest, WhenTheScreenChangesSizeThePictureOnShowFitsTheNewSizeAtOnce) {
    if (!haveCommand("Xephyr") || !haveCommand("xrandr"))
        GTEST_SKIP() << "Xephyr or xrandr is not installed";
    writeSettings("0", "ImageSize=2\n");  // stretched to the screen
    XSession host("1024x768x24");
    ASSERT_TRUE(host.ok());
    auto x = XSession::nested(host, {"-screen", "640x480", "-resizeable"});
    ASSERT_TRUE(x->ok());
    Process saverRun({saver, "/s"}, environment(*x), path("saver.err"));
    ASSERT_TRUE(x->waitForPixel(x->root(), 635, 475, kRed, 10000)) << readFile("saver.err");
    ASSERT_EQ(std::system(("DISPLAY=" + x->display() + " xrandr -s 800x600").c_str()), 0);
    // The picture fills the larger screen long before the next one is due (30 s).
    EXPECT_TRUE(x->waitForPixel(x->root(), 795, 595, kRed, 5000)) << readFile("saver.err");
    EXPECT_TRUE(x->waitForPixel(x->root(), 5, 5, kRed, 5000));
    ASSERT_EQ(std::system(("DISPLAY=" + x->display() + " xdotool key a").c_str()), 0);
    EXPECT_EQ(saverRun.waitExit(5000), 0) << readFile("saver.err");
}

// A picture of one-pixel black and white squares.
void writeCheckerboard(const std::string& file, int width, int height) {
    QImage board(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            board.setPixel(x, y, (x + y) % 2 ? 0xff000000u : 0xffffffffu);
    }
    ASSERT_TRUE(board.save(QString::fromStdString(file), "PNG"));
}

// True when every pixel of the block is black or white and differs from its right and lower
// neighbours: the checkerboard reached the screen one picture pixel per screen pixel.
bool isOnePixelCheckerboard(const std::vector<std::uint32_t>& block, int side) {
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const std::uint32_t p = block[std::size_t(y * side + x)];
            if ((p != 0 && p != 0xffffff) || (x + 1 < side && block[std::size_t(y * side + x + 1)] == p) ||
                (y + 1 < side && block[std::size_t((y + 1) * side + x)] == p))
                return false;
        }
    }
    return true;
}

TEST_F(SaverProcessTest, AtAnyDesktopScaleThePictureReachesTheScreenPixelForPixel) {
    // The ways desktops scale Qt programs, each with a way of sizing or hosting the picture.
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        const char* xresources;  // merged into the server's resources before the start
        const char* imageSize;
        int pictureWidth, pictureHeight;
        bool hack;  // drawn into a window of the test's, as XScreenSaver hosts it
    } cases[] = {
        {"QT_SCALE_FACTOR, Original Size", {{"QT_SCALE_FACTOR", "2"}}, nullptr, "1", 64, 64, false},
        // A picture the size of the screen's device pixels fits it as it is.
        {"Xft.dpi 192, Optimization", {}, "Xft.dpi: 192", "0", 640, 480, false},
        {"QT_SCREEN_SCALE_FACTORS, hack window", {{"QT_SCREEN_SCALE_FACTORS", "2"}}, nullptr, "1",
         64, 64, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeCheckerboard(path("board.png"), c.pictureWidth, c.pictureHeight);
        std::ofstream(path("My Saver.002"))
            << "[Set]\nuseeffects=10,\nImageInterval=30\nEffectSpeed2=1\nBackgroundColor=255\n"
               "KeyboardPress=1\nMouseMove=0\nMousePress=1\nImageSize="
            << c.imageSize << "\n[Caption]\nPosition=0\n[Pictures]\nboard.png=1\n";
        XSession x;
        ASSERT_TRUE(x.ok());
        if (c.xresources) {
            const std::string merge =
                "echo '" + std::string(c.xresources) + "' | DISPLAY=" + x.display() + " xrdb -merge";
            ASSERT_EQ(std::system(merge.c_str()), 0);
        }
        auto env = environment(x);
        env.insert(c.env.begin(), c.env.end());
        xcb_window_t target = x.root();
        std::vector<std::string> args = {saver, "/s"};
        if (c.hack) {
            target = x.createWindow(0, 0, 640, 480, 0x00ff00);
            args = {saver, "--window-id", std::to_string(target)};
        }
        Process saverRun(args, env, path("saver.err"));
        // The middle of the screen turns from the background (red) to the picture.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool checkerboard = false;
        while (!checkerboard && std::chrono::steady_clock::now() < end) {
            const auto block = x.pixels(target, 304, 224, 32, 32);
            checkerboard = block && isOnePixelCheckerboard(*block, 32);
            if (!checkerboard)
                ::usleep(100 * 1000);
        }
        EXPECT_TRUE(checkerboard) << readFile("saver.err");
        ::kill(saverRun.pid(), SIGTERM);
        EXPECT_EQ(saverRun.waitExit(5000), 0);
    }
}

// The number of rows of the bottom band that hold anything but the background.
int inkRows(XSession& x, int bandHeight, std::uint32_t background) {
    const auto band = x.pixels(x.root(), 0, 480 - bandHeight, 640, bandHeight);
    if (!band)
        return 0;
    int rows = 0;
    for (int y = 0; y < bandHeight; ++y) {
        const auto row = band->begin() + std::ptrdiff_t(y) * 640;
        rows += std::any_of(row, row + 640, [&](std::uint32_t p) { return p != background; });
    }
    return rows;
}

TEST_F(SaverProcessTest, CaptionsGrowWithTheDesktopScale) {
    // A caption at the bottom, on the background colour only (no picture reaches the band).
    std::ofstream(path("My Saver.002"))
        << "[Set]\nuseeffects=10,\nImageInterval=30\nEffectSpeed2=1\nBackgroundColor=255\n"
           "KeyboardPress=1\nMouseMove=0\nMousePress=1\n[Caption]\nPosition=3\n"
           "[Pictures]\nred.bmp=1\n[captions]\nred.bmp=Highland\n";
    int heights[2] = {0, 0};
    for (int scale : {1, 2}) {
        XSession x;
        ASSERT_TRUE(x.ok());
        auto env = environment(x);
        env["QT_SCALE_FACTOR"] = std::to_string(scale);
        Process saverRun({saver, "/s"}, env, path("saver.err"));
        ASSERT_TRUE(x.waitForPixel(x.root(), 320, 240, kRed, 10000)) << readFile("saver.err");
        // The caption's height once two looks agree: a loaded machine may be caught between
        // the caption's first paint and its last.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int last = -1;
        while (std::chrono::steady_clock::now() < end) {
            ::usleep(100 * 1000);
            const int rows = inkRows(x, 80, 0xff0000);
            if (rows > 0 && rows == last) break;
            last = rows;
        }
        heights[scale - 1] = std::max(last, 0);
        ::kill(saverRun.pid(), SIGTERM);
        EXPECT_EQ(saverRun.waitExit(5000), 0);
    }
    ASSERT_GT(heights[0], 4);
    // Twice the scale, twice the text (within the fonts' own rounding).
    EXPECT_GE(heights[1], heights[0] * 2 - 3);
    EXPECT_LE(heights[1], heights[0] * 2 + 3);
}

TEST_F(SaverProcessTest, TheWindowThatHadTheFocusGetsItBack) {
    if (!haveCommand("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    XSession x;
    ASSERT_TRUE(x.ok());
    const xcb_window_t editor = x.createWindow(10, 10, 100, 100, 0x0000ff);
    ASSERT_TRUE(x.waitForPixel(editor, 5, 5, 0x0000ff, 5000));
    xcb_set_input_focus(x.connection(), XCB_INPUT_FOCUS_PARENT, editor, XCB_CURRENT_TIME);
    xcb_flush(x.connection());
    ASSERT_EQ(x.focus(), editor);

    Process saverRun({saver, "/s"}, environment(x), path("saver.err"));
    ASSERT_TRUE(x.waitForPixel(x.root(), 320, 240, kRed, 10000)) << readFile("saver.err");
    ASSERT_EQ(std::system(("DISPLAY=" + x.display() + " xdotool key Escape").c_str()), 0);
    EXPECT_EQ(saverRun.waitExit(5000), 0);
    EXPECT_EQ(x.focus(), editor);
}

// Whether the test's own client can grab the keyboard and the pointer now (let go at once).
bool inputFree(XSession& x) {
    xcb_connection_t* c = x.connection();
    auto* keyboard = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, x.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC),
        nullptr);
    auto* pointer = xcb_grab_pointer_reply(
        c, xcb_grab_pointer(c, 0, x.root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                            XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool both = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS && pointer &&
                      pointer->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(keyboard);
    std::free(pointer);
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    return both;
}

TEST_F(SaverProcessTest, TheSaverHoldsTheInputWhileItRunsEvenWhenItHadToWaitForIt) {
    if (!haveCommand("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    XSession x;
    ASSERT_TRUE(x.ok());
    // Another client holds the keyboard and the pointer when the saver starts.
    ASSERT_TRUE(inputFree(x));
    xcb_connection_t* c = x.connection();
    std::free(xcb_grab_keyboard_reply(c,
                                      xcb_grab_keyboard(c, 0, x.root(), XCB_CURRENT_TIME,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                      nullptr));
    std::free(xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 0, x.root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                         XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    Process saverRun({saver, "/s"}, environment(x), path("saver.err"));
    ASSERT_TRUE(x.waitForPixel(x.root(), 320, 240, kRed, 10000)) << readFile("saver.err");
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_flush(c);

    // Once they are free the saver takes them, and keeps them.
    bool held = false;
    for (int i = 0; i < 100 && !held; ++i) {
        held = !inputFree(x);
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(held);
    // A window mapped later stays behind the saver.
    const xcb_window_t later = x.createWindow(0, 0, 640, 480, 0x00ff00);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(x.waitForPixel(x.root(), 320, 240, kRed, 5000));
    EXPECT_FALSE(inputFree(x));

    ASSERT_EQ(std::system(("DISPLAY=" + x.display() + " xdotool key a").c_str()), 0);
    EXPECT_EQ(saverRun.waitExit(5000), 0) << readFile("saver.err");
    EXPECT_TRUE(inputFree(x));  // let go at the end
    EXPECT_EQ(x.pixel(x.root(), 320, 240), 0x00ff00u);
    x.destroyWindow(later);
}

TEST_F(SaverProcessTest, PreviewDrawsInsideItsHostAndEndsWithIt) {
    XSession x;
    ASSERT_TRUE(x.ok());
    const xcb_window_t host = x.createWindow(50, 40, 200, 150, 0x00ff00);
    Process preview({saver, "/p", std::to_string(host)}, environment(x), path("preview.err"));
    // The picture, fitted into the host's client area.
    EXPECT_TRUE(x.waitForPixel(host, 100, 75, kRed, 10000)) << readFile("preview.err");
    EXPECT_TRUE(preview.running());
    x.destroyWindow(host);
    EXPECT_EQ(preview.waitExit(5000), 0) << readFile("preview.err");
}

TEST_F(SaverProcessTest, AsAnXScreenSaverHackItDrawsIntoItsWindowAndEndsOnSigterm) {
    XSession x;
    ASSERT_TRUE(x.ok());
    // XScreenSaver starts one copy per screen, either way of naming the window; both run at once
    // (no single-instance guard) and end on SIGTERM.
    const xcb_window_t left = x.createWindow(0, 0, 320, 480, 0x00ff00);
    const xcb_window_t right = x.createWindow(320, 0, 320, 480, 0x00ff00);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%X", unsigned(right));
    auto env = environment(x);
    env["XSCREENSAVER_WINDOW"] = hex;
    Process byEnvironment({saver, "-root"}, env, path("root.err"));
    Process byArgument({saver, "-window-id", std::to_string(left)}, environment(x), path("id.err"));
    EXPECT_TRUE(x.waitForPixel(right, 160, 240, kRed, 10000)) << readFile("root.err");
    EXPECT_TRUE(x.waitForPixel(left, 160, 240, kRed, 10000)) << readFile("id.err");
    ASSERT_TRUE(byEnvironment.running());
    ASSERT_TRUE(byArgument.running());
    ::kill(byEnvironment.pid(), SIGTERM);
    ::kill(byArgument.pid(), SIGTERM);
    EXPECT_EQ(byEnvironment.waitExit(5000), 0);
    EXPECT_EQ(byArgument.waitExit(5000), 0);
}

TEST_F(SaverProcessTest, SigtermEndsTheFullScreenSaverCleanly) {
    XSession x;
    ASSERT_TRUE(x.ok());
    Process saverRun({saver, "/s"}, environment(x), path("saver.err"));
    ASSERT_TRUE(x.waitForPixel(x.root(), 320, 240, kRed, 10000)) << readFile("saver.err");
    ::kill(saverRun.pid(), SIGTERM);
    EXPECT_EQ(saverRun.waitExit(5000), 0);
    EXPECT_EQ(readFile("saver.err").find("imagesaver:"), std::string::npos);
}

TEST_F(SaverProcessTest, ACloseRequestFromAnotherClientEndsTheSaverAtAnyMomentOfTheShow) {
    // Two pictures a second apart, so that the requests land before, within and after
    // transitions.
    std::ofstream(path("My Saver.002"))
        << "[Set]\nuseeffects=10,118,130,\nImageInterval=1\nEffectSpeed2=2\nKeyboardPress=1\n"
           "MouseMove=0\nMousePress=1\n[Caption]\nPosition=0\n[Pictures]\nred.bmp=1\n"
           "red.bmp=1\n";
    XSession x;
    ASSERT_TRUE(x.ok());
    for (const int afterMs : {0, 400, 900, 1300, 1800, 2600}) {
        Process saverRun({saver, "/s"}, environment(x), path("saver.err"));
        ASSERT_TRUE(x.waitForPixel(x.root(), 320, 240, kRed, 10000)) << readFile("saver.err");
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        const std::vector<xcb_window_t> windows = x.windowsOf(saverRun.pid());
        ASSERT_FALSE(windows.empty()) << afterMs;
        for (const xcb_window_t window : windows)
            EXPECT_TRUE(x.requestClose(window));
        EXPECT_EQ(saverRun.waitExit(5000), 0) << "close " << afterMs << " ms after the picture";
    }
}

TEST_F(SaverProcessTest, WhileAPasswordIsRequiredOnlySigtermEndsTheSaver) {
    struct Case {
        const char* name;
        bool password;
        int signal;
        bool ends;
    } cases[] = {
        {"SIGINT, no password", false, SIGINT, true},
        {"SIGHUP, no password", false, SIGHUP, true},
        {"SIGINT, password", true, SIGINT, false},
        {"SIGHUP, password", true, SIGHUP, false},
        {"SIGTERM, password", true, SIGTERM, true},
    };
    XSession x;
    ASSERT_TRUE(x.ok());
    ::mkdir(path("config").c_str(), 0700);
    ::mkdir(path("config/vantuware").c_str(), 0700);
    for (const Case& c : cases) {
        std::ofstream(path("config/vantuware/user.reg"))
            << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\desktop]\n"
            << "\"ScreenSaveUsePassword\"=dword:0000000" << (c.password ? 1 : 0) << "\n";
        auto env = environment(x);
        env["XDG_CONFIG_HOME"] = path("config");
        Process saverRun({saver, "/s"}, env, path("saver.err"));
        ASSERT_TRUE(x.waitForPixel(x.root(), 320, 240, kRed, 10000)) << c.name;
        ::kill(saverRun.pid(), c.signal);
        if (c.ends) {
            EXPECT_EQ(saverRun.waitExit(5000), 0) << c.name;
        } else {
            EXPECT_FALSE(saverRun.waitExit(1500)) << c.name;
            ::kill(saverRun.pid(), SIGTERM);
            EXPECT_EQ(saverRun.waitExit(5000), 0) << c.name;
        }
    }
}

TEST_F(SaverProcessTest, AWindowThatCannotBeHadEndsWithOneLine) {
    XSession x;
    ASSERT_TRUE(x.ok());
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
    } cases[] = {
        {"no DISPLAY", {saver, "/s"}, {{"DISPLAY", ""}}},
        {"a display that is not there", {saver, "/s"}, {{"DISPLAY", ":4242"}}},
        {"a host window that does not exist", {saver, "/p", "123456789"}, {}},
        {"a hack window that does not exist", {saver, "-window-id", "123456789"}, {}},
    };
    for (const Case& c : cases) {
        auto env = environment(x);
        for (const auto& [k, v] : c.env)
            env[k] = v;
        Process p(c.args, env, path("err"));
        EXPECT_EQ(p.waitExit(10000), 1) << c.name;
        const std::string err = readFile("err");
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
        EXPECT_EQ(err.rfind("imagesaver: ", 0), 0u) << c.name << ": " << err;
    }
}

}  // namespace
}  // namespace shell_test
