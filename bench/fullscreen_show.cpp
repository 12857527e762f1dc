// The full-screen saver as it runs: the real window, runner and control on a real X server
// (Xvfb) at 1920x1080 and 3840x2160, the styles in a fixed order that visits every family early
// (so that runs and builds do the same work), a 2-second interval, for a while (60 s per size
// unless a number of seconds is given). Prints per size: transitions, frames composed and
// presented per second against the pacing asked for, the process's CPU time per frame after
// the first transition (and its share in the kernel, page faults and context switches), the
// longest frame (composition plus its paint; its style and progress) against Delay, the
// longest gap between frames, the longest single event the event loop delivered (what a key
// press waits for at most, picture composition included), and the peak memory; then, on the
// same screen, a full-frame paint plus present (the whole view repainted and flushed to the X
// server) and a memcpy of one 32-bit frame, the measure the other figures are given against.
// Each size runs in a process of its own, so peak memory is its own. A second argument gives
// the pictures that many megapixels (3:2) instead of the screen's size, e.g. 24 for a camera's;
// a third, a screen width, runs only that size (for a profiler).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "bench_pictures.h"
#include "platform/memory_policy.h"
#include "raster/canvas.h"
#include "settings/saver_setting.h"
#include "shell/fullscreen_form.h"
#include "shell/music_control.h"
#include "shell/run_vantuscreen.h"
#include "support/picture_writers.h"
#include "support/x_session.h"

namespace {

// A photograph-like picture: smooth gradients with a little grain.
raster::Bitmap scenePicture(int width, int height, unsigned seed) {
    raster::Bitmap grain = bench::noiseBitmap(width, height, seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = grain.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = std::uint8_t((x * 255 / width + (seed * 60)) / 2 + (p[0] & 15));
            p[1] = std::uint8_t((y * 255 / height) / 2 + (p[1] & 15));
            p[2] = std::uint8_t(((x + y) * 255 / (width + height) + seed * 90) / 2 + (p[2] & 15));
        }
    }
    return grain;
}

double toSeconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// The process's use of the machine so far: CPU time in user code and in the kernel, page faults
// and context switches (each a wake-up of one of its threads).
struct ProcessUse {
    double userSeconds = 0, systemSeconds = 0;
    long pageFaults = 0, contextSwitches = 0;
    static ProcessUse now() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return {toSeconds(usage.ru_utime), toSeconds(usage.ru_stime),
                usage.ru_minflt + usage.ru_majflt, usage.ru_nvcsw + usage.ru_nivcsw};
    }
    ProcessUse operator-(const ProcessUse& o) const {
        return {userSeconds - o.userSeconds, systemSeconds - o.systemSeconds,
                pageFaults - o.pageFaults, contextSwitches - o.contextSwitches};
    }
    double cpuSeconds() const { return userSeconds + systemSeconds; }
};

// This thread's CPU time in milliseconds: the machines are shared, and the wall clock counts
// the others' work.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A memcpy of one 32-bit frame, in milliseconds (median of several, buffers touched first).
double memcpyMs(int width, int height) {
    std::vector<std::uint32_t> a(std::size_t(width) * std::size_t(height), 0x00808080u);
    std::vector<std::uint32_t> b(a.size(), 0);
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        const double start = threadCpuMs();
        std::memcpy(b.data(), a.data(), a.size() * sizeof(std::uint32_t));
        times.push_back(threadCpuMs() - start);
        a[std::size_t(i)] = b[std::size_t(i) + 1];
    }
    return median(times);
}

struct PaintTimer : QObject {
    // This thread's CPU time from the start of a frame's composition to the end of its paint,
    // summed over the frames.
    double frameStartCpuMs = -1;
    double frameCpuMs = 0;
    long framesTimed = 0;
    double longestPaintMs = 0;
    double currentFrameMs = 0;
    long paints = 0;
    bool inside = false;
    bool timing = true;  // off for the paints of the closing measurement, which are no frame's
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || inside || !timing)
            return false;
        inside = true;
        QElapsedTimer clock;
        clock.start();
        watched->event(event);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        currentFrameMs += ms;
        longestPaintMs = std::max(longestPaintMs, ms);
        ++paints;
        if (frameStartCpuMs >= 0) {
            frameCpuMs += threadCpuMs() - frameStartCpuMs;
            ++framesTimed;
            frameStartCpuMs = -1;
        }
        inside = false;
        return true;
    }
};

// The application, timing each event it delivers from the event loop: the longest is how long
// the loop was held at most (what a key press waits for). Timing the deliveries adds no wake-ups
// of its own; a timer firing every millisecond to watch the loop would cost the process more CPU
// than the saver's frames. The start of the event under way is kept as the start of any frame
// composed within it, so that frames are timed without a handler before each frame (which would
// make the control copy the whole old view first, as the saver never does).
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    double longestEventMs = 0;
    bool timingEvents = true;  // off for the closing measurement, which is no event of the show
    QElapsedTimer workClock;
    double workStartCpuMs = 0;
    // From now on, work is counted towards the next frame (the picture handed to the control).
    void startWork() {
        workClock.start();
        workStartCpuMs = threadCpuMs();
    }
    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        startWork();
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        if (timingEvents)
            longestEventMs = std::max(longestEventMs, double(clock.nsecsElapsed()) / 1e6);
        return handled;
    }

private:
    int m_depth = 0;
};

int runShow(int width, int height, int seconds, int megapixels) {
    platform::ReturnLargeBlocksToTheSystem();  // as the saver program does
    const std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "x24";
    shell_test::XSession x(geometry.c_str());
    if (!x.ok()) {
        std::fprintf(stderr, "no X server (Xvfb) could be started\n");
        return 1;
    }
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char name[] = "bench_fullscreen_show";
    char* argv[] = {name, nullptr};
    TimedApplication app(argc, argv);

    QTemporaryDir folder;
    settings::TSaverSetting& s = settings::SaverSetting;
    const int pictureWidth = megapixels > 0 ? int(std::sqrt(megapixels * 1.5e6)) : width;
    const int pictureHeight = megapixels > 0 ? pictureWidth * 2 / 3 : height;
    for (unsigned i = 0; i < 4; ++i) {
        const std::string file = folder.filePath(QString("p%1.jpg").arg(i)).toStdString();
        const auto bytes =
            picture_writers::jpegFile(scenePicture(pictureWidth, pictureHeight, i), {}, 90);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        s.Pictures.push_back(file);
    }
    // One style enabled at a time: 1, 14, 27, ... (a stride prime to 150 reaches every style).
    int nextStyle = 1;
    const auto enableNextStyle = [&] {
        s.UseEffects.reset();
        s.UseEffects.set(std::size_t(nextStyle));
        nextStyle = (nextStyle + 13 - 1) % 150 + 1;
    };
    enableNextStyle();
    s.ImageInterval = 2;
    s.EffectSpeed2 = 3;  // step 4, delay 30 ms
    s.KeyboardPress = true;

    shell::SilentMusic music;
    shell::TFullscreenForm form(music);
    form.show();
    transition::TVantuscreen& display = form.runner()->Display();
    PaintTimer paint;
    form.runner()->DisplayWidget()->installEventFilter(&paint);

    long frames = 0, transitions = 0, framesOverDelay = 0;
    double longestComposeMs = 0, longestFrameMs = 0, longestGapMs = 0, transitionMs = 0;
    QElapsedTimer frameClock, gapClock, transitionClock;
    bool inTransition = false;
    int longestFrameStyle = 0, longestFrameProgress = 0;
    auto endFrame = [&] {
        // A frame's work ends with its paint, which comes before the next frame.
        if (paint.currentFrameMs > longestFrameMs) {
            longestFrameMs = paint.currentFrameMs;
            longestFrameStyle = int(display.Style());
            longestFrameProgress = display.Progress();
        }
        if (paint.currentFrameMs > display.Delay())
            ++framesOverDelay;
        paint.currentFrameMs = 0;
    };
    // A transition's first frame begins when the picture is handed over (its preparation is
    // frame work); every other frame with the event that brought its turn.
    // Paints before it (the window's first, a picture shown between transitions) are no frame's.
    // The process's use is counted from the end of the first transition, over the frames after
    // it: the window's creation and first paint (at 4K, faulting in Qt's 33 MB backing store)
    // are no frame's work.
    std::optional<ProcessUse> useAtStart;
    long framesBeforeUse = 0;
    display.OnChange = [&](auto&) {
        app.startWork();
        paint.currentFrameMs = 0;
    };
    display.OnProgress = [&](auto&) {
        if (inTransition) {
            endFrame();
            longestGapMs = std::max(longestGapMs, double(gapClock.nsecsElapsed()) / 1e6);
        } else {
            transitionClock.start();
        }
        inTransition = true;
        gapClock.start();
        const double ms = double(app.workClock.nsecsElapsed()) / 1e6;
        longestComposeMs = std::max(longestComposeMs, ms);
        paint.currentFrameMs += ms;
        paint.frameStartCpuMs = app.workStartCpuMs;
        ++frames;
    };
    auto chained = display.OnComplete;
    display.OnComplete = [&](transition::TCustomVantuscreen& sender) {
        endFrame();
        ++transitions;
        transitionMs += double(transitionClock.nsecsElapsed()) / 1e6;
        inTransition = false;
        chained(sender);
        enableNextStyle();
        if (!useAtStart) {
            useAtStart = ProcessUse::now();
            framesBeforeUse = frames;
        }
    };

    ProcessUse use;
    double fullPresentMs = 0;
    QTimer::singleShot(seconds * 1000, &app, [&] {
        if (useAtStart) use = ProcessUse::now() - *useAtStart;
        paint.timing = false;
        app.timingEvents = false;
        // The whole view painted and handed to the X server (this thread's share of it).
        QWidget* widget = form.runner()->DisplayWidget();
        std::vector<double> fullPresents;
        for (int i = 0; i < 21; ++i) {
            const double start = threadCpuMs();
            widget->repaint();
            fullPresents.push_back(threadCpuMs() - start);
        }
        fullPresentMs = median(fullPresents);
        app.quit();
    });
    app.exec();
    // The peak of the show, before the memcpy's own two frames.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double copyMs = memcpyMs(width, height);
    form.close();

    const double perSecond = transitionMs > 0 ? frames / (transitionMs / 1000) : 0;
    const long framesUsed = frames - framesBeforeUse;
    const double perFrame = framesUsed > 0 ? 1.0 / double(framesUsed) : 0.0;
    const double cpu = use.cpuSeconds();
    std::printf(
        "%dx%d  %4ld transitions  %6ld frames  %5.1f frames/s in transitions (asked %.1f)"
        "  %6ld paints  CPU %.2f ms/frame\n    of it in the kernel %.2f ms; per frame %.1f page"
        " faults, %.1f context switches\n    longest frame %.1f ms (style %d at %d %%;"
        " composition %.1f, paint %.1f; Delay %d, %ld frames over it)  longest gap %.1f ms"
        "  longest event %.1f ms  peak memory %.0f MB\n    memcpy of one 32-bit frame"
        " %.2f ms; CPU per frame %.1fx it; full-frame paint + present %.2f ms (%.1fx)\n"
        "    composition + paint of a frame %.2f ms CPU (%.1fx)\n",
        width, height, transitions, frames, perSecond, 1000.0 / display.Delay(), paint.paints,
        cpu * 1000 * perFrame, use.systemSeconds * 1000 * perFrame,
        double(use.pageFaults) * perFrame, double(use.contextSwitches) * perFrame, longestFrameMs,
        longestFrameStyle, longestFrameProgress, longestComposeMs,
        paint.longestPaintMs, display.Delay(), framesOverDelay, longestGapMs, app.longestEventMs,
        double(usage.ru_maxrss) / 1024, copyMs, cpu * 1000 * perFrame / copyMs,
        fullPresentMs, fullPresentMs / copyMs,
        paint.framesTimed ? paint.frameCpuMs / double(paint.framesTimed) : 0.0,
        paint.framesTimed ? paint.frameCpuMs / double(paint.framesTimed) / copyMs : 0.0);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int megapixels = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
    const int onlyWidth = argc > 3 ? std::atoi(argv[3]) : 0;
    int failures = 0;
    for (const bench::FrameSize size : bench::kFrameSizes) {
        if (onlyWidth > 0 && size.width != onlyWidth)
            continue;
        const pid_t child = fork();
        if (child == 0)
            _exit(runShow(size.width, size.height, seconds, megapixels));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
