#include "soak_run.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <random>

#include "picture_pool.h"
#include "settings/saver_setting.h"
#include "shell/run_vantuscreen.h"

namespace soak {
namespace {

using settings::SaverSetting;

// Nothing at this pacing takes longer; a transition still running after this has stalled.
constexpr int kStallMs = 30000;
// Where the state is brought before each measurement, so that the figures compare.
constexpr int kReferenceWidth = 640, kReferenceHeight = 480;
// The largest control the soak makes.
constexpr int kMaxControlWidth = 1280, kMaxControlHeight = 960;

void baseSettings(const std::string& folder) {
    SaverSetting = settings::TSaverSetting{};
    SaverSetting.ImageInterval = 3600;  // the soak ticks the timer itself
    SaverSetting.EffectSpeed2 = 1;      // step 10, 1 ms: ten frames a transition
    for (int style = 1; style <= 150; ++style)
        SaverSetting.UseEffects.set(std::size_t(style));
    SaverSetting.FontName = "Arial";
    SaverSetting.FontSize = 12;
    SaverSetting.TempImageFile = folder + "/tempimagefile";
}

void randomSettings(std::mt19937& random, const std::vector<std::string>& pictures) {
    SaverSetting.ImageSize = std::uint8_t(random() % 5);
    SaverSetting.RandomImage = random() % 2;
    SaverSetting.RandomPosition = random() % 4 == 0;
    SaverSetting.ClearOldImage = random() % 4 == 0;
    SaverSetting.BackgroundColor = settings::TColor(random() & 0xffffff);
    SaverSetting.Position = std::uint8_t(random() % 11);
    SaverSetting.X = int(random() % 200);
    SaverSetting.Y = int(random() % 200);
    // A few sizes only: each size and weight fills glyph caches of its own, which would read
    // as growth long after warm-up.
    constexpr int kFontSizes[] = {8, 12, 24, 48};
    SaverSetting.FontSize = kFontSizes[random() % std::size(kFontSizes)];
    SaverSetting.FontColor = settings::TColor(random() & 0xffffff);
    SaverSetting.FontBold = random() % 2;
    SaverSetting.TransparentMode = random() % 8 == 0;
    SaverSetting.TransparentModeColor = settings::TColor(random() & 0xffffff);
    SaverSetting.EffectSpeed2 = random() % 6 == 0 ? 2 : 1;
    // A background picture from the changing folder: it may be anything by now.
    SaverSetting.Back_Mode_UseColor = random() % 3 != 0;
    SaverSetting.Back_Image_UseTiled = random() % 2;
    SaverSetting.Back_Image_Filename = pictures[random() % pictures.size()];
}

}  // namespace

SoakReport runSoak(const SoakOptions& options) {
    SoakReport report;
    std::mt19937 random(options.seed);
    const int warmUp = options.warmUp > 0 ? options.warmUp : std::max(50, options.transitions / 10);
    report.start = sampleProcess();

    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    baseSettings(root);
    PicturePool pool(root, options.pictures, random);
    SaverSetting.Pictures = pool.Entries();

    QWidget owner;
    owner.resize(kReferenceWidth, kReferenceHeight);
    owner.show();
    auto runner = std::make_unique<shell::TRunVantuscreen>(&owner, false);
    runner->Timer().stop();
    transition::TVantuscreen& display = runner->Display();
    int completions = 0;
    auto chained = display.OnComplete;
    display.OnComplete = [&](transition::TCustomVantuscreen& sender) {
        chained(sender);
        ++completions;
    };
    display.OnProgress = [&](transition::TCustomVantuscreen&) { ++report.frames; };

    // One tick and the transition it starts, if any.
    auto tick = [&] {
        const int before = completions;
        display.setThreaded(random() % 2);
        report.threadedTransitions += display.Threaded();
        ++report.ticks;
        runner->TimerTick();
        QElapsedTimer clock;
        clock.start();
        while ((display.Busy() || runner->StepWaiting()) && clock.elapsed() < kStallMs)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        runner->Timer().stop();
        if (display.Busy())
            ++report.stalls;
        report.transitions += completions - before;
    };
    // The same control size, settings and picture each time before a measurement.
    auto measure = [&] {
        const auto pictures = SaverSetting.Pictures;
        baseSettings(root);
        owner.resize(kReferenceWidth, kReferenceHeight);
        runner->ApplySettings();
        SaverSetting.Pictures = {pool.Reference()};
        for (int i = 0; i < 2; ++i)
            tick();
        SaverSetting.Pictures = pictures;
        // The next picture loads ahead of its turn: sampled once it is in, not half read.
        QElapsedTimer loading;
        loading.start();
        while (runner->Loading() && loading.elapsed() < kStallMs)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
        // Qt converts and scales large images on its global pool, whose threads (each with its
        // event descriptors) idle for half a minute before they end: end them now, so that
        // the counts compare.
        QThreadPool::globalInstance()->waitForDone();
        // The last transition's worker is detached and may still be on its way out: a thread
        // or descriptor that is there in every sample of a second is there to stay.
        ProcessStats stats = sampleProcess();
        for (int i = 0; i < 10; ++i) {
            QThread::msleep(100);
            QApplication::processEvents();
            const ProcessStats again = sampleProcess();
            stats.threads = std::min(stats.threads, again.threads);
            stats.openDescriptors = std::min(stats.openDescriptors, again.openDescriptors);
        }
        return stats;
    };

    // Frame composition keeps scratch buffers at the largest size it has needed, so that warm
    // frames do not allocate: every style once at the largest control size and pictures,
    // in every fit mode, brings them to their final size before anything is measured.
    owner.resize(kMaxControlWidth, kMaxControlHeight);
    SaverSetting.Pictures = pool.Largest();
    for (int style = 1; style <= 150; ++style) {
        SaverSetting.UseEffects.reset();
        SaverSetting.UseEffects.set(std::size_t(style));
        SaverSetting.ImageSize = std::uint8_t(style % 5);
        runner->ApplySettings();
        tick();
    }
    baseSettings(root);
    SaverSetting.Pictures = pool.Entries();
    runner->ApplySettings();

    int emptyUntil = -1;
    for (int i = 0; i < options.transitions; ++i) {
        if (i == warmUp)
            report.warm = measure();
        if (random() % 3 == 0)
            pool.MutateOne();
        if (random() % 20 == 0) {
            owner.resize(1 + int(random() % 1280), 1 + int(random() % 960));
            ++report.resizes;
        }
        if (random() % 25 == 0) {
            randomSettings(random, pool.Entries());
            runner->ApplySettings();
            ++report.settingChanges;
        }
        // Now and then the folder empties for a while, as when its disk goes away.
        if (emptyUntil < 0 && random() % 150 == 0) {
            pool.EmptyAll();
            emptyUntil = i + 5 + int(random() % 20);
            ++report.emptied;
        } else if (i == emptyUntil) {
            pool.RefillAll();
            emptyUntil = -1;
        }
        tick();
        if (options.reportEvery > 0 && (i + 1) % options.reportEvery == 0) {
            const ProcessStats now = sampleProcess();
            std::printf(
                "  %d ticks, %d transitions, RSS %.1f MB, heap %.1f MB, %d descriptors, "
                "%d threads\n",
                i + 1, report.transitions, double(now.residentBytes) / (1 << 20),
                double(now.heapBytes) / (1 << 20), now.openDescriptors, now.threads);
            std::fflush(stdout);
        }
    }
    if (options.transitions <= warmUp)
        report.warm = measure();
    report.end = measure();
    return report;
}

}  // namespace soak
