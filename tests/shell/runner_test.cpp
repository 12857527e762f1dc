// The slideshow runner with the real control, real picture files and a real Qt event loop.
#include <QDir>
#include <QFile>
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>

#include "platform/code_pages.h"
#include "raster/random.h"
#include "settings/effect_list.h"
#include "settings/saver_code_page.h"
#include "shell/run_vantuscreen.h"
#include "shell_fixture.h"
#include "support/iconv_text.h"

namespace shell_test {
namespace {

using settings::SaverSetting;
using shell::TRunVantuscreen;

constexpr std::uint32_t kRed = 0x0000ff;
constexpr std::uint32_t kGreen = 0x00ff00;
constexpr std::uint32_t kBlue = 0xff0000;

class RunnerTest : public ShowTest {
protected:
    // A runner whose timer the test drives: each step is one tick and its transition.
    std::unique_ptr<TRunVantuscreen> makeRunner(bool preview = false) {
        auto runner = std::make_unique<TRunVantuscreen>(&owner, preview);
        runner->Timer().stop();
        auto& display = runner->Display();
        auto chained = display.OnComplete;
        display.OnComplete = [this, chained](transition::TCustomVantuscreen& sender) {
            chained(sender);
            ++completions;
            styles.push_back(sender.Style());
        };
        return runner;
    }
    // One tick; waits for its picture to load and for the transition it started, if any.
    // True when one completed.
    bool step(TRunVantuscreen& runner) {
        const int before = completions;
        runner.TimerTick();
        return spinUntil([&] {
                   return completions > before ||
                          (!runner.Display().Busy() && !runner.StepWaiting());
               }) &&
               completions > before;
    }
    static std::uint32_t shownColor(TRunVantuscreen& runner) {
        const raster::Bitmap& screen = runner.Display().ScreenBitmap();
        return screen.pixelColor(screen.width() / 2, screen.height() / 2);
    }

    int completions = 0;
    std::vector<int> styles;
};

TEST_F(RunnerTest, ShowsTheListInOrderAndWraps) {
    SaverSetting.Pictures = {writePicture("a.png", kRed), writePicture("b.png", kGreen),
                             writePicture("c.png", kBlue)};
    auto runner = makeRunner();
    const std::uint32_t expected[] = {kRed, kGreen, kBlue, kRed};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(step(*runner)) << i;
        EXPECT_EQ(runner->CurrentIndex(), i % 3);
        EXPECT_EQ(shownColor(*runner), expected[i]) << i;
        // The completion re-arms the timer for the interval.
        EXPECT_TRUE(runner->Timer().isActive());
        EXPECT_EQ(runner->Timer().interval(), 1000);
    }
}

TEST_F(RunnerTest, ShufflesOnePictureAgainAndAlternatesTwo) {
    SaverSetting.RandomImage = true;
    SaverSetting.Pictures = {writePicture("only.png", kGreen)};
    {
        auto runner = makeRunner();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(step(*runner));
            EXPECT_EQ(runner->CurrentIndex(), 0);
        }
    }
    SaverSetting.Pictures = {writePicture("a.png", kRed), writePicture("b.png", kBlue)};
    auto runner = makeRunner();
    ASSERT_TRUE(step(*runner));
    int previous = runner->CurrentIndex();
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(step(*runner));
        EXPECT_NE(runner->CurrentIndex(), previous);
        previous = runner->CurrentIndex();
        EXPECT_EQ(shownColor(*runner), previous == 0 ? kRed : kBlue);
    }
}

TEST_F(RunnerTest, TheSplashComesFirstWithAPlainChangeThenTheList) {
    SaverSetting.ShowSplash = true;
    SaverSetting.SplashImage = writePicture("splash.png", kBlue);
    SaverSetting.Pictures = {writePicture("a.png", kRed)};
    auto runner = makeRunner();
    EXPECT_TRUE(runner->FirstShow());
    ASSERT_TRUE(step(*runner));
    EXPECT_EQ(styles.back(), 0);
    EXPECT_EQ(runner->CurrentIndex(), -1);
    EXPECT_EQ(shownColor(*runner), kBlue);
    EXPECT_FALSE(runner->FirstShow());
    ASSERT_TRUE(step(*runner));
    EXPECT_EQ(styles.back(), 10);
    EXPECT_EQ(shownColor(*runner), kRed);
}

TEST_F(RunnerTest, IntervalZeroStopsAfterTheFirstPicture) {
    SaverSetting.ImageInterval = 0;
    SaverSetting.Pictures = {writePicture("a.png", kRed), writePicture("b.png", kGreen)};
    auto runner = makeRunner();
    ASSERT_TRUE(step(*runner));
    EXPECT_FALSE(runner->Timer().isActive());
    spinFor(200);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(shownColor(*runner), kRed);
}

TEST_F(RunnerTest, AnEmptyListShowsOnlyTheColourEvenWithASplash) {
    SaverSetting.BackgroundColor = 0x123456;
    SaverSetting.ShowSplash = true;
    SaverSetting.SplashImage = writePicture("splash.png", kBlue);
    auto runner = makeRunner();
    runner->Timer().start();  // the show's own pacing
    spinFor(400);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(runner->Timer().isActive());
    EXPECT_TRUE(runner->FirstShow());
    const QImage shot = runner->DisplayWidget()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(10, 10)), qColor(0x123456));
}

TEST_F(RunnerTest, SpeedTableSetsStepAndDelay) {
    struct Case {
        int speed, step, delay;
    } cases[] = {{1, 10, 1},
                 {2, 6, 20},
                 {3, 4, 30},
                 {4, 2, 30},
                 {5, 1, 30},
                 // any other value keeps the control's own
                 {0, 4, 30},
                 {7, 4, 30},
                 {-1, 4, 30}};
    for (const Case& c : cases) {
        SaverSetting.EffectSpeed2 = c.speed;
        TRunVantuscreen runner(&owner, false);
        EXPECT_EQ(runner.Display().Step(), c.step) << c.speed;
        EXPECT_EQ(runner.Display().Delay(), c.delay) << c.speed;
    }
}

TEST_F(RunnerTest, PerPictureEffectsAndCaptionsWithBracketsInTheName) {
    SaverSetting.Position = 3;
    SaverSetting.FontName = "Arial";
    SaverSetting.FontSize = 8;
    SaverSetting.Pictures = {writePicture("shot[1].png", kRed), writePicture("plain.png", kGreen),
                             writePicture("empty.png", kBlue)};
    writeSettingsFile(
        "[captions]\nshot[1].png=Bracketed caption\n"
        "[effects]\nshot1.png=33,\nempty.png=\n");
    auto runner = makeRunner();
    ASSERT_TRUE(step(*runner));
    EXPECT_EQ(styles.back(), 33);  // "effects" looked up without the brackets
    EXPECT_EQ(runner->Display().CaptionText(), "Bracketed caption");
    ASSERT_TRUE(step(*runner));
    EXPECT_EQ(styles.back(), 10);                         // the global set
    EXPECT_EQ(runner->Display().CaptionText(), "plain");  // the name without extension
    ASSERT_TRUE(step(*runner));
    EXPECT_EQ(styles.back(), 0);  // an empty list: a plain change
}

TEST_F(RunnerTest, CaptionsAndEffectsOfASaverInItsCodePage) {
    SaverSetting.Position = 3;
    SaverSetting.FontName = "Arial";
    // A Shift-JIS saver (made by iconv) beside pictures named in UTF-8, as unzip leaves them.
    writeSettingsFile(iconv_text::converted(
        "[captions]\n東京.png=東京タワー\n[effects]\n東京.png=33,\n", "CP932"));
    settings::SaverCodePage = settings::ChooseCodePage(*settings::SettingsFile).codePage;
    ASSERT_EQ(settings::SaverCodePage, 932);
    SaverSetting.Pictures = {writePicture("東京.png", kRed), writePicture("大阪.png", kGreen)};
    auto runner = makeRunner();
    ASSERT_TRUE(step(*runner));
    EXPECT_EQ(styles.back(), 33);
    EXPECT_EQ(runner->Display().CaptionText(), "東京タワー");  // handed on in UTF-8
    ASSERT_TRUE(step(*runner));
    EXPECT_EQ(runner->Display().CaptionText(), "大阪");  // its name, without a caption of its own
    EXPECT_EQ(styles.back(), 10);                        // the global set
    settings::SaverCodePage = platform::kDefaultCodePage;
}

TEST_F(RunnerTest, SetsWithoutReachableStylesGiveAPlainChange) {
    SaverSetting.UseEffects = settings::ParseEffectList("0,151,");
    SaverSetting.Pictures = {writePicture("a.png", kRed)};
    auto runner = makeRunner();
    ASSERT_TRUE(step(*runner));
    EXPECT_EQ(styles.back(), 0);
}

TEST_F(RunnerTest, ScrambledPicturesLoadAndPlainOnesKeepThePrevious) {
    SaverSetting.ImageEncrypt = true;
    const std::string plain = writePicture("a.png", kRed);
    const std::string scrambled = path("b.png");
    ASSERT_TRUE(shell::UnscrambleFile(writePicture("b-plain.png", kGreen), scrambled));
    SaverSetting.Pictures = {scrambled, plain};
    // A temporary folder of the test's own: other tests running beside it make theirs in the
    // shared one. Set before the runner's threads start, put back after they have ended.
    QTemporaryDir privateTemp;
    struct TempFolder {
        explicit TempFolder(const QString& path) : before(qgetenv("TMPDIR")) {
            qputenv("TMPDIR", path.toLocal8Bit());
        }
        ~TempFolder() {
            if (before.isNull()) {
                qunsetenv("TMPDIR");
            } else {
                qputenv("TMPDIR", before);
            }
        }
        QByteArray before;
    } tempFolder(privateTemp.path());

    auto runner = makeRunner();
    ASSERT_TRUE(step(*runner));
    EXPECT_EQ(shownColor(*runner), kGreen);
    // The plain picture does not decode once complemented: the previous one stays.
    ASSERT_TRUE(step(*runner));
    EXPECT_EQ(shownColor(*runner), kGreen);
    runner.reset();
    // No plain copy was written anywhere.
    EXPECT_TRUE(QDir(privateTemp.path())
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(RunnerTest, UnscrambleIsItsOwnInverse) {
    const std::string original = writePicture("a.png", kBlue);
    ASSERT_TRUE(shell::UnscrambleFile(original, path("x")));
    ASSERT_TRUE(shell::UnscrambleFile(path("x"), path("y")));
    QFile a(QString::fromStdString(original)), x(QString::fromStdString(path("x"))),
        y(QString::fromStdString(path("y")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && x.open(QIODevice::ReadOnly) &&
                y.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll(), once = x.readAll();
    EXPECT_EQ(y.readAll(), bytes);
    ASSERT_EQ(once.size(), bytes.size());
    EXPECT_EQ(quint8(once[0]), quint8(~quint8(bytes[0])));
    EXPECT_FALSE(shell::UnscrambleFile(path("missing"), path("z")));
}

TEST_F(RunnerTest, MissingPicturesArePassedOverFirstStepIncluded) {
    const std::string gone = writePicture("gone.png", kRed);
    SaverSetting.Pictures = {path("never-there.png"), writePicture("b.png", kGreen), gone,
                             writePicture("d.png", kBlue)};
    auto runner = makeRunner();
    ASSERT_TRUE(step(*runner));  // the first entry does not exist: the next one shows
    EXPECT_EQ(runner->CurrentIndex(), 1);
    EXPECT_EQ(shownColor(*runner), kGreen);
    ASSERT_EQ(::unlink(gone.c_str()), 0);  // deleted while the show runs
    ASSERT_TRUE(step(*runner));
    EXPECT_EQ(runner->CurrentIndex(), 3);
    EXPECT_EQ(shownColor(*runner), kBlue);
}

TEST_F(RunnerTest, PictureFolderEmptiedOrRemovedWhileTheShowRuns) {
    ASSERT_TRUE(QDir(QString::fromStdString(path(""))).mkpath("pictures"));
    const std::string a = writePicture("pictures/a.png", kRed);
    const std::string b = writePicture("pictures/b.png", kGreen);
    SaverSetting.Pictures = {a, b};
    for (const bool removeFolder : {false, true}) {
        SCOPED_TRACE(removeFolder ? "folder removed" : "folder emptied");
        auto runner = makeRunner();
        ASSERT_TRUE(step(*runner));
        EXPECT_EQ(shownColor(*runner), kRed);
        if (removeFolder) {
            ASSERT_TRUE(QDir(QString::fromStdString(path("pictures"))).removeRecursively());
        } else {
            ASSERT_EQ(::unlink(a.c_str()), 0);
            ASSERT_EQ(::unlink(b.c_str()), 0);
        }
        // Nothing new to show: the last picture stays (a transition to itself) and the timer
        // keeps going.
        for (int i = 0; i < 3; ++i) {
            step(*runner);
            EXPECT_EQ(shownColor(*runner), kRed);
            EXPECT_TRUE(runner->Timer().isActive());
        }
        // The pictures come back (the disk is mounted again): the show goes on with them.
        ASSERT_TRUE(QDir(QString::fromStdString(path(""))).mkpath("pictures"));
        writePicture("pictures/b.png", kGreen);
        ASSERT_TRUE(step(*runner));
        EXPECT_EQ(shownColor(*runner), kGreen);
        writePicture("pictures/a.png", kRed);
    }
}

// A file that starts like a PNG and is none.
std::string writeBrokenPng(const std::string& file) {
    std::ofstream(file, std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
    return file;
}

TEST_F(RunnerTest, ABrokenFirstPictureDoesNotStopTheShow) {
    const std::string broken = writeBrokenPng(path("broken.png"));
    SaverSetting.Pictures = {broken, writePicture("b.png", kGreen)};
    auto runner = makeRunner();
    runner->TimerTick();
    ASSERT_TRUE(spinUntil([&] { return !runner->StepWaiting(); }));
    // Nothing could be shown, so no completion comes; the timer goes on by itself.
    EXPECT_TRUE(runner->Timer().isActive());
    ASSERT_TRUE(step(*runner));
    EXPECT_EQ(shownColor(*runner), kGreen);
}

// Counts the times a file is opened, through the kernel's file notifications.
class OpenCounter {
public:
    explicit OpenCounter(const std::string& file) : m_fd(::inotify_init1(IN_NONBLOCK)) {
        m_ok = m_fd >= 0 && ::inotify_add_watch(m_fd, file.c_str(), IN_OPEN) >= 0;
    }
    ~OpenCounter() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_ok; }
    int opens() {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                m_opens += (event->mask & IN_OPEN) != 0;
                p += sizeof(inotify_event) + event->len;
            }
        }
        return m_opens;
    }

private:
    int m_fd;
    bool m_ok = false;
    int m_opens = 0;
};

TEST_F(RunnerTest, APictureThatFailedIsNotReadAgainUntilItChanges) {
    const std::string broken = writeBrokenPng(path("broken.png"));
    SaverSetting.Pictures = {broken, writePicture("b.png", kGreen)};
    auto runner = makeRunner();
    EXPECT_FALSE(step(*runner));  // read once: it cannot be shown
    OpenCounter counter(broken);
    ASSERT_TRUE(counter.ok());
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(step(*runner)) << i;  // its turn shows the previous picture again
        EXPECT_EQ(shownColor(*runner), kGreen) << i;
    }
    EXPECT_EQ(runner->CurrentIndex(), 0);
    EXPECT_EQ(counter.opens(), 0);
    // Mended: the next turn reads it.
    writePicture("broken.png", kRed);
    const int writes = counter.opens();
    ASSERT_TRUE(step(*runner));
    ASSERT_TRUE(step(*runner));
    EXPECT_EQ(runner->CurrentIndex(), 0);
    EXPECT_EQ(shownColor(*runner), kRed);
    EXPECT_GT(counter.opens(), writes);
}

TEST_F(RunnerTest, PreviewDrawsNoCaptionAndNoBackdrop) {
    SaverSetting.Position = 3;
    SaverSetting.Back_Mode_UseColor = false;
    SaverSetting.Back_Image_Filename = writePicture("back.png", kBlue);
    SaverSetting.Pictures = {writePicture("a.png", kRed)};
    {
        auto full = makeRunner(false);
        EXPECT_EQ(full->Display().BackdropKind(), 2);
        ASSERT_TRUE(step(*full));
        EXPECT_EQ(full->Display().CaptionText(), "a");
    }
    auto preview = makeRunner(true);
    EXPECT_EQ(preview->Display().BackdropKind(), 0);
    EXPECT_TRUE(preview->Display().FitToClient());
    ASSERT_TRUE(step(*preview));
    EXPECT_EQ(preview->Display().CaptionText(), "");
}

TEST_F(RunnerTest, FreedInTheMiddleOfATransition) {
    SaverSetting.EffectSpeed2 = 5;  // 100 frames of 30 ms
    SaverSetting.Pictures = {writePicture("a.png", kRed)};
    auto runner = makeRunner();
    runner->TimerTick();
    spinFor(100);
    ASSERT_TRUE(runner->Display().Busy());
    runner.reset();
    spinFor(100);  // nothing queued may reach the freed control
}

TEST_F(RunnerTest, FreedWhileItsPictureLoads) {
    // Freed at once, during the load, and when it may have ended but not been collected: no
    // report may reach the freed runner, and its loading thread ends by itself.
    SaverSetting.Pictures = {writePicture("big.png", kRed, 1600, 1200)};
    for (const int wait : {0, 5, 20, 60}) {
        auto runner = makeRunner();
        runner->TimerTick();
        EXPECT_TRUE(runner->StepWaiting());
        spinFor(wait);
        runner.reset();
        spinFor(50);
    }
    auto runner = makeRunner();
    ASSERT_TRUE(step(*runner));
    EXPECT_EQ(shownColor(*runner), kRed);
}

}  // namespace
}  // namespace shell_test
