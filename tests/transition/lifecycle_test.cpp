/*
 * Checks how the transition control runs from Execute to its end, or to a Stop or an error,
 * through a host that logs what it is asked to do. Each test sets pictures and options, then
 * checks four things: the recorded progress values, how many times completion fires, the order of
 * frame events and host calls, and which bitmaps the control still holds. Rig wires a TVantuscreen
 * to a RecordingSurface, records every progress value and counts completions. Because the surface
 * takes the test's thread as the user-interface thread, threaded runs advance only while the test
 * calls serviceUntil or runPendingHandOvers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <chrono>
#include <thread>
#include <memory>

#include "control_fixture.h"
#include "raster/pixel_allocator.h"

namespace transition {
namespace {

using testing::isSolid;
using testing::samePixels;
using testing::RecordingSurface;
using testing::solidBitmap;

// Solid pictures in two distinct colours let isSolid tell the old view from the new picture on the
// screen bitmap.
constexpr raster::ColorRef kOld = 0x0000ff;  // red
constexpr raster::ColorRef kNew = 0x00ff00;  // green

// A control with an old picture on show, a new one loaded, and every progress recorded.
struct Rig {
    // Delay 0 keeps runs short and style 2 is a piece style. The default step of 30 makes a
    // forward run report 30, 60, 90, then 100, because the last step is clamped.
    explicit Rig(bool threaded, int step = 30) {
        control.setThreaded(threaded);
        control.setStep(step);
        control.setDelay(0);
        control.setStyle(2);
        control.setSurface(&surface);
        // Linking the surface back to the control makes repaints and size changes reach
        // PaintMessage and SizeMessage, as they would from a real host.
        surface.control = &control;
        control.OnProgress = [this](TCustomVantuscreen& c) { progress.push_back(c.Progress()); };
        control.OnComplete = [this](TCustomVantuscreen&) { ++completions; };
    }
    // Runs the transition to its end (threaded or not).
    void runToEnd() {
        control.Execute();
        // A threaded worker hands its frames over to this thread, so the test keeps servicing them
        // until Busy clears. An unthreaded Execute has already finished by now.
        control.serviceUntil([this] { return !control.Busy(); });
        // Library-style frames only mark the picture and wait for a paint, as the style 130 test
        // below shows. This paint brings the screen bitmap up to the last frame before tests
        // inspect it.
        control.PaintMessage(nullptr);  // the host's next paint
    }

    RecordingSurface surface;
    TVantuscreen control;
    std::vector<int> progress;
    int completions = 0;
};

TEST(VantuscreenTest, StepIsClampedToOneThroughHundred) {
    struct Case {
        int written, read;
    };
    // Written 0 reads back as 1 and written 500 reads back as 100; values inside the range are
    // kept as written.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{4, 4}, Case{100, 100}, Case{500, 100}}) {
        TVantuscreen control;
        control.setStep(c.written);
        EXPECT_EQ(control.Step(), c.read) << "written " << c.written;
    }
}

// Both pacings must give the same frames. After the run ends, both OldBitmap and NewBitmap must be
// released.
TEST(VantuscreenTest, FramesFollowStepForwardAndBackInBothPacings) {
    for (const bool threaded : {false, true}) {
        for (const bool reverse : {false, true}) {
            Rig rig(threaded);
            rig.control.setReverse(reverse);
            rig.control.setPicture(solidBitmap(8, 6, kNew));
            // With Reverse the first Execute jumps from 0 to 100 in Prepare.
            const std::vector<int> expected =
                reverse ? std::vector<int>{100, 70, 40, 10, 0} : std::vector<int>{30, 60, 90, 100};
            rig.runToEnd();
            EXPECT_EQ(rig.progress, expected) << "threaded " << threaded << " reverse " << reverse;
            EXPECT_EQ(rig.completions, 1);
            EXPECT_FALSE(rig.control.Busy());
            EXPECT_EQ(rig.control.OldBitmap(), nullptr);
            EXPECT_EQ(rig.control.NewBitmap(), nullptr);
        }
    }
}

// After one run has ended at 100, the next Execute starts again from 0 rather than continuing from
// the last progress.
TEST(VantuscreenTest, SecondExecuteStartsWithTheOldViewAndRepaintsTheWholePicture) {
    Rig rig(false);
    rig.control.setPicture(solidBitmap(8, 6, kOld));
    rig.runToEnd();
    ASSERT_EQ(rig.control.Progress(), 100);

    rig.progress.clear();
    bool oldViewAtZero = false;
    rig.control.OnAfterNewFrame = [&](TCustomVantuscreen& c, raster::Bitmap&, raster::Bitmap& screen) {
        // At progress 0 the screen should still be the whole old picture, here solid kOld, before
        // any of the new picture is drawn.
        if (c.Progress() == 0) oldViewAtZero = isSolid(screen, kOld);
    };
    rig.control.setPicture(solidBitmap(8, 6, kNew));
    rig.surface.log.clear();
    rig.runToEnd();
    EXPECT_EQ(rig.progress, (std::vector<int>{0, 30, 60, 90, 100}));
    EXPECT_TRUE(oldViewAtZero);
    ASSERT_FALSE(rig.surface.log.empty());
    // The rectangle is left, top, right, bottom, so "0,0,8,6" covers the whole 8 by 6 picture.
    EXPECT_EQ(rig.surface.log.front(), "invalidate 0,0,8,6");
    EXPECT_TRUE(isSolid(rig.control.ScreenBitmap(), kNew));
}

TEST(VantuscreenTest, ExecuteIsIgnoredWithoutPictureOrWhileBusy) {
    Rig rig(false);
    // No picture has been set yet, so this Execute starts nothing.
    rig.control.Execute();
    EXPECT_FALSE(rig.control.Busy());
    rig.control.setManual(true);
    rig.control.setPicture(solidBitmap(4, 4, kNew));
    rig.control.Execute();
    EXPECT_TRUE(rig.control.Busy());
    // In manual mode progress moves only through setProgress, so the value stays 50 unless the
    // second Execute restarts the run.
    rig.control.setProgress(50);
    rig.control.Execute();  // busy: nothing changes
    EXPECT_EQ(rig.control.Progress(), 50);
    rig.control.Stop();
}

TEST(VantuscreenTest, WritingTheCurrentProgressFiresNothing) {
    Rig rig(false);
    rig.control.setManual(true);
    rig.control.setPicture(solidBitmap(4, 4, kNew));
    rig.control.Execute();
    rig.control.setProgress(40);
    // Writing the value the control already holds must not produce a second OnProgress, so 40 is
    // recorded only once.
    rig.control.setProgress(40);
    rig.control.setProgress(300);  // clamped to 100
    EXPECT_EQ(rig.progress, (std::vector<int>{40, 100}));
    // Without Manual, reaching 100 would end the run and fire OnComplete. Here the run stays open,
    // and Stop ends it without completion.
    EXPECT_TRUE(rig.control.Busy());  // manual: reaching 100 does not end it
    rig.control.Stop();
    EXPECT_EQ(rig.completions, 0);
}

TEST(VantuscreenTest, StopEndsAThreadedRunWithoutCompletionAndKeepsTheFrame) {
    // With step 1 and a 5 ms delay a run takes about a hundred frames. Stopping after three frames
    // therefore lands well inside the run.
    Rig rig(true, 1);
    rig.control.setDelay(5);
    rig.control.setPicture(solidBitmap(40, 30, kNew));
    rig.control.Execute();
    rig.control.serviceUntil([&] { return rig.progress.size() >= 3; });
    rig.control.Stop();
    EXPECT_FALSE(rig.control.Busy());
    EXPECT_EQ(rig.completions, 0);
    const int shown = rig.control.Progress();
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 100);
    // Stop keeps the frame on show, which is part old view and part new picture, and does not jump
    // to the end.
    EXPECT_FALSE(isSolid(rig.control.ScreenBitmap(), kNew));
    EXPECT_EQ(rig.control.NewBitmap(), nullptr);
}

TEST(VantuscreenTest, ManualSwitchedOnMidRunKeepsItBusyUntilSwitchedOff) {
    Rig rig(true, 1);
    rig.control.setDelay(2);
    rig.control.setPicture(solidBitmap(20, 10, kNew));
    rig.control.Execute();
    rig.control.serviceUntil([&] { return rig.progress.size() >= 2; });
    // Switching Manual on while the worker runs lets it finish its current frame and leave. Its
    // Finish must not end the transition.
    rig.control.setManual(true);
    // The worker leaves after its current frame; its Finish keeps the transition.
    rig.control.serviceUntil([&] { return rig.control.Worker() == nullptr; });
    EXPECT_TRUE(rig.control.Busy());
    EXPECT_EQ(rig.completions, 0);

    rig.control.setProgress(100);
    EXPECT_TRUE(isSolid(rig.control.ScreenBitmap(), kNew));
    EXPECT_TRUE(rig.control.Busy());
    EXPECT_EQ(rig.completions, 0);

    // Progress is already 100, so the resumed pacing has no frames left and completes at once,
    // firing OnComplete exactly once.
    rig.control.setManual(false);  // pacing resumes at 100: done at once
    rig.control.serviceUntil([&] { return !rig.control.Busy(); });
    EXPECT_EQ(rig.completions, 1);
}

// Toggling Manual on and off could start a new worker while the old one is still leaving. Each
// pass services the queued hand-overs so that any such overlap would show up.
TEST(VantuscreenTest, ManualFlickeringNeverRunsTwoWorkers) {
    Rig rig(true, 1);
    rig.control.setDelay(1);
    rig.control.setPicture(solidBitmap(20, 10, kNew));
    rig.control.Execute();
    for (int i = 0; i < 50 && rig.control.Busy(); ++i) {
        rig.control.setManual(true);
        rig.control.setManual(false);
        rig.control.runPendingHandOvers();
    }
    rig.control.serviceUntil([&] { return !rig.control.Busy(); });
    EXPECT_EQ(rig.completions, 1);
    // One worker at a time means one frame per progress value, in order.
    for (std::size_t i = 1; i < rig.progress.size(); ++i) {
        EXPECT_EQ(rig.progress[i], rig.progress[i - 1] + 1);
    }
    EXPECT_EQ(rig.progress.back(), 100);
}

TEST(VantuscreenTest, ExecuteInManualModePreparesOnly) {
    Rig rig(true);
    rig.control.setManual(true);
    rig.control.setPicture(solidBitmap(4, 4, kNew));
    rig.control.Execute();
    EXPECT_TRUE(rig.control.Busy());
    // Manual Execute only prepares: the new bitmap is loaded, but no frame is drawn and no
    // progress is reported.
    EXPECT_TRUE(rig.progress.empty());
    ASSERT_NE(rig.control.NewBitmap(), nullptr);
    rig.control.Stop();
    EXPECT_FALSE(rig.control.Busy());
    EXPECT_EQ(rig.completions, 0);
}

TEST(VantuscreenTest, AHandlerDrawsOnACopyOfTheNewPictureThatLastsOneTransition) {
    // NewBitmap is the picture's own pixels until a handler, which may draw on it, is given it.
    constexpr raster::ColorRef kDrawn = 0xff0000;  // blue
    // Style 2 is a piece style and 130 is a library style, so both ways of composing frames are
    // checked.
    for (const int style : {2, 130}) {
        Rig rig(false);
        rig.control.setStyle(style);
        rig.control.setPicture(solidBitmap(8, 6, kNew));
        rig.control.OnBeforeNewFrame = [&](auto&, raster::Bitmap& picture, auto&) {
            raster::fillRect(picture, picture.rect(), kDrawn);
        };
        rig.runToEnd();
        EXPECT_TRUE(isSolid(rig.control.ScreenBitmap(), kDrawn)) << "style " << style;
        // The handler's fill reached the screen but not the picture itself, so it drew on a copy.
        EXPECT_TRUE(isSolid(rig.control.Picture().bitmap(), kNew)) << "style " << style;

        rig.control.OnBeforeNewFrame = nullptr;
        // Two more runs without the handler must end on plain kNew. This shows that the drawn-on
        // copy did not outlive its transition.
        rig.control.setPicture(solidBitmap(8, 6, kOld));
        rig.runToEnd();
        rig.control.setPicture(solidBitmap(8, 6, kNew));
        rig.runToEnd();
        EXPECT_TRUE(isSolid(rig.control.ScreenBitmap(), kNew)) << "style " << style;
    }
}

TEST(VantuscreenTest, ATransitionHoldsThreePictureSizedBitmapsAndTheShowTwo) {
    // While a transition runs: the view, the old view and the picture (which is the new
    // bitmap). Between transitions: the view and the picture.
    constexpr int kWidth = 1024, kHeight = 768;  // past the size kept in picture-sized blocks
    // The probe measures how many large-pixel bytes one 1024 by 768 bitmap takes. Later counts are
    // stated in multiples of that block.
    std::size_t block = 0;
    {
        const std::size_t before = raster::largePixelBytesInUse();
        const raster::Bitmap probe(kWidth, kHeight);
        block = raster::largePixelBytesInUse() - before;
    }
    ASSERT_GT(block, 0u);
    for (const int style : {2, 64, 130}) {
        Rig rig(false);
        rig.control.setStyle(style);
        const std::size_t base = raster::largePixelBytesInUse();
        std::size_t most = 0;
        // The peak is sampled at each progress event, while the transition still holds its
        // bitmaps.
        rig.control.OnProgress = [&](TCustomVantuscreen&) {
            most = std::max(most, raster::largePixelBytesInUse() - base);
        };
        for (const raster::ColorRef color : {kOld, kNew, kOld}) {
            rig.control.setPicture(solidBitmap(kWidth, kHeight, color));
            rig.runToEnd();
            // After each run only the view and the picture remain: two blocks, however many
            // transitions have run.
            EXPECT_EQ(raster::largePixelBytesInUse() - base, 2 * block) << "style " << style;
        }
        // At its peak a run holds three blocks: the view, the old view, and the picture serving as
        // the new bitmap.
        EXPECT_EQ(most, 3 * block) << "style " << style;
    }
}

TEST(VantuscreenTest, DestroyingDuringAThreadedRunStopsTheWorkerWithoutCompletion) {
    int completions = 0;
    int frames = 0;
    {
        TVantuscreen control;
        control.setStep(1);
        control.setDelay(5);
        control.OnComplete = [&](TCustomVantuscreen&) { ++completions; };
        control.OnProgress = [&](TCustomVantuscreen&) { ++frames; };
        control.setPicture(solidBitmap(16, 16, kNew));
        control.Execute();
        // The control goes out of scope after two frames, while the worker is still between its 5
        // ms delays. Its destructor must end the run without firing OnComplete.
        control.serviceUntil([&] { return frames >= 2; });
    }
    EXPECT_EQ(completions, 0);
}

// Style 0 is a cut. With step 4 a run could report up to 25 values, yet a cut must end after its
// first tick.
TEST(VantuscreenTest, PlainCutEndsAfterTheFirstTickForwardAndBackward) {
    for (const bool reverse : {false, true}) {
        for (const bool threaded : {false, true}) {
            Rig rig(threaded, 4);
            rig.control.setStyle(0);
            rig.control.setPicture(solidBitmap(6, 6, kOld));
            rig.runToEnd();
            rig.progress.clear();
            rig.control.setReverse(reverse);
            rig.control.setPicture(solidBitmap(6, 6, kNew));
            rig.runToEnd();
            EXPECT_FALSE(rig.control.Busy());
            EXPECT_EQ(rig.completions, 2);
            // A reverse run goes from 100 down to 0, so it ends on the old view, solid kOld,
            // instead of the new picture.
            EXPECT_TRUE(isSolid(rig.control.ScreenBitmap(), reverse ? kOld : kNew))
                << "reverse " << reverse;
            EXPECT_LE(rig.progress.size(), 2u);
        }
    }
}

TEST(VantuscreenTest, EventsOfOneFrameComeInOrder) {
    Rig rig(false);
    auto& log = rig.surface.log;
    rig.control.setStyle(0);
    rig.control.setManual(true);
    // Style 0 with Manual gives exactly one frame for a single setProgress, so the whole event
    // order of that frame can be logged.
    rig.control.OnBeforeNewFrame = [&](auto&, auto&, auto&) { log.push_back("before"); };
    rig.control.OnCustomDraw = [&](auto&, auto&, auto&) { log.push_back("custom"); };
    rig.control.OnAfterNewFrame = [&](auto&, auto&, auto&) { log.push_back("after"); };
    rig.control.OnProgress = [&](auto& c) { log.push_back("progress " + std::to_string(c.Progress())); };
    rig.control.setPicture(solidBitmap(10, 10, kNew));
    rig.control.Execute();
    log.clear();
    rig.control.setProgress(50);
    // The handlers come first, then the host is marked dirty. OnAfterNewFrame follows, then the
    // repaint, and progress is reported last.
    EXPECT_EQ(log, (std::vector<std::string>{"before", "custom", "invalidate 0,0,10,10", "after",
                                             "repaint", "progress 50"}));
    rig.control.Stop();
}

// The transition's bitmaps are freed when it ends, but not under a frame that is still being
// drawn: a handler that stops the transition lets that frame complete as it would have.
TEST(VantuscreenTest, AHandlerStoppingInsideAFrameLetsTheFrameComplete) {
    // These cover a piece style, a clip-region style and a library style; the 121 case is included
    // as well.
    for (const effects::TShowStyle style : {2, 60, 121, 130}) {
        SCOPED_TRACE(style);
        // Both rigs go through identical steps, and only one has a handler that stops inside the
        // frame. The unstopped rig's screen is what the stopped frame must match.
        Rig stopped(false), reference(false);
        for (Rig* rig : {&stopped, &reference}) {
            rig->control.setPicture(solidBitmap(40, 30, kOld));
            rig->runToEnd();
            rig->control.setStyle(style);
            rig->control.setManual(true);
            rig->control.setPicture(solidBitmap(40, 30, kNew));
            rig->control.Execute();
        }
        bool stoppedInside = false;
        stopped.control.OnBeforeNewFrame = [&](TCustomVantuscreen& c, auto&, auto&) {
            c.Stop();
            // Stop inside the handler already clears Busy and releases NewBitmap, yet the frame
            // being drawn must still complete.
            stoppedInside = !c.Busy() && c.NewBitmap() == nullptr;
        };
        stopped.control.setProgress(50);
        reference.control.setProgress(50);
        EXPECT_TRUE(stoppedInside);
        EXPECT_TRUE(samePixels(stopped.control.ScreenBitmap(), reference.control.ScreenBitmap()));
        // Being unlike solid kOld shows that the frame at 50 really drew part of the new picture.
        EXPECT_FALSE(isSolid(stopped.control.ScreenBitmap(), kOld));
        reference.control.Stop();

        // The next transition takes fresh bitmaps and ends on its picture.
        stopped.control.OnBeforeNewFrame = nullptr;
        stopped.control.setManual(false);
        stopped.control.setPicture(solidBitmap(40, 30, kOld));
        stopped.runToEnd();
        EXPECT_TRUE(isSolid(stopped.control.ScreenBitmap(), kOld));
        EXPECT_EQ(stopped.control.OldBitmap(), nullptr);
    }
}

// Style numbers run from 0 to 150, so style 200 has nothing to compose.
TEST(VantuscreenTest, StylesPastTheLastDrawTheOldViewOnly) {
    Rig rig(false);
    rig.control.setPicture(solidBitmap(6, 4, kOld));
    rig.runToEnd();
    rig.control.setStyle(200);
    rig.control.setManual(true);
    rig.control.setPicture(solidBitmap(6, 4, kNew));
    rig.control.Execute();
    rig.surface.log.clear();
    rig.control.setProgress(50);
    EXPECT_TRUE(isSolid(rig.control.ScreenBitmap(), kOld));
    // Nothing was drawn, so no invalidate and no repaint reach the host.
    EXPECT_TRUE(rig.surface.log.empty());  // nothing marked, nothing repainted
    rig.control.Stop();
}

TEST(VantuscreenTest, NewControlHasItsDefaults) {
    TVantuscreen control;
    EXPECT_EQ(control.Style(), 101);
    EXPECT_EQ(control.Step(), 4);
    EXPECT_EQ(control.Delay(), 30);
    EXPECT_EQ(control.BgMode(), bmTiled);
    EXPECT_TRUE(control.AutoSize());
    EXPECT_TRUE(control.Threaded());
    EXPECT_EQ(control.ThreadPriority(), TThreadPriority::Normal);
    EXPECT_EQ(control.Width(), 100);
    EXPECT_EQ(control.Height(), 100);
    EXPECT_EQ(control.Progress(), 0);
    EXPECT_FALSE(control.Busy() || control.Manual() || control.Reverse() || control.Center() ||
                 control.Stretch() || control.StretchFine());
    EXPECT_TRUE(control.Enabled() && control.Visible());
    EXPECT_TRUE(control.ScreenBitmap().isEmpty());
    EXPECT_EQ(control.Worker(), nullptr);
}

TEST(VantuscreenTest, FailedExecuteReleasesTheBitmapsAndPassesTheErrorOn) {
    // A failure while preparing (the first frame of a reverse run) and one while pacing
    // without a worker.
    struct Case {
        const char* name;
        bool reverse;
        int failingProgress;
    };
    // Reverse fails in Prepare at its first frame, 100. Forward with step 30 fails at 60, the
    // second paced frame.
    for (const Case c : {Case{"preparing", true, 100}, Case{"pacing", false, 60}}) {
        Rig rig(false);
        rig.control.setReverse(c.reverse);
        rig.control.OnProgress = [&](TCustomVantuscreen& control) {
            if (control.Progress() == c.failingProgress) throw std::runtime_error(c.name);
        };
        rig.control.setPicture(solidBitmap(8, 6, kNew));
        try {
            rig.control.Execute();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& error) {
            // The handler's exception must reach the caller of Execute unchanged.
            EXPECT_STREQ(error.what(), c.name);
        }
        EXPECT_FALSE(rig.control.Busy()) << c.name;
        EXPECT_EQ(rig.control.OldBitmap(), nullptr);
        EXPECT_EQ(rig.control.NewBitmap(), nullptr);
        EXPECT_EQ(rig.completions, 0);
        // The next Execute runs as usual.
        rig.control.OnProgress = nullptr;
        rig.control.setReverse(false);
        // Reverse is turned off and OnProgress cleared, so this run shows that the failed one left
        // no state behind.
        rig.runToEnd();
        EXPECT_EQ(rig.completions, 1) << c.name;
    }
}

TEST(VantuscreenTest, FramesStartAtLeastDelayApartInBothPacings) {
    using Clock = std::chrono::steady_clock;
    for (const bool threaded : {false, true}) {
        // Step 20 gives five frames: 20, 40, 60, 80, 100. Requiring 24 ms rather than 25 allows
        // for the timer's granularity.
        Rig rig(threaded, 20);
        rig.control.setDelay(25);
        std::vector<Clock::time_point> starts;
        rig.control.OnBeforeNewFrame = [&](auto&, auto&, auto&) { starts.push_back(Clock::now()); };
        rig.control.setPicture(solidBitmap(8, 6, kNew));
        rig.runToEnd();
        ASSERT_EQ(starts.size(), 5u);
        for (std::size_t i = 1; i < starts.size(); ++i) {
            // Frames start Delay apart; the event comes a little into its frame (at most a
            // few microseconds, more under a sanitizer).
            EXPECT_GE(starts[i] - starts[i - 1], std::chrono::milliseconds(24))
                << "threaded " << threaded << " frame " << i;
        }
    }
}

TEST(VantuscreenTest, StopDuringAnUnthreadedRunEndsItWithoutCompletion) {
    // Stop comes while the pacing handles messages: here, from a frame event.
    Rig rig(false, 10);
    rig.control.OnProgress = [&](TCustomVantuscreen& c) {
        rig.progress.push_back(c.Progress());
        // Stop is called from inside a frame event. Execute must then return with the run ended at
        // 30, instead of continuing to 40.
        if (c.Progress() == 30) c.Stop();
    };
    rig.control.setPicture(solidBitmap(8, 6, kNew));
    // Because the run is unthreaded, this call paces the frames itself.
    rig.control.Execute();  // returns once the run has ended
    EXPECT_EQ(rig.progress, (std::vector<int>{10, 20, 30}));
    EXPECT_FALSE(rig.control.Busy());
    EXPECT_EQ(rig.control.NewBitmap(), nullptr);
    EXPECT_EQ(rig.completions, 0);
}

TEST(VantuscreenTest, LibraryStyleFrameMarksThePictureAndWaitsForTheNextPaint) {
    Rig rig(false);
    auto& log = rig.surface.log;
    rig.control.setStyle(130);
    rig.control.setManual(true);
    rig.control.OnBeforeNewFrame = [&](auto&, auto&, auto&) { log.push_back("before"); };
    rig.control.OnAfterNewFrame = [&](auto&, auto&, auto&) { log.push_back("after"); };
    rig.control.OnProgress = [&](auto& c) { log.push_back("progress " + std::to_string(c.Progress())); };
    rig.control.setPicture(solidBitmap(12, 10, kNew));
    rig.control.Execute();
    log.clear();
    rig.control.setProgress(50);
    // A library style draws nothing on the screen bitmap during the frame itself. There is no
    // repaint entry, and the picture is only marked dirty.
    EXPECT_EQ(log, (std::vector<std::string>{"before", "invalidate 0,0,12,10", "after",
                                             "progress 50"}));
    // The screen still lacks the new picture, because no paint has come since the mark.
    EXPECT_FALSE(isSolid(rig.control.ScreenBitmap(), kNew));
    rig.control.Stop();
}

TEST(VantuscreenTest, WritesBetweenTheLastTickAndItsFinishDoNotResumeTheRun) {
    // The worker's Finish is queued after its last Tick; what is written before it runs
    // leaves the ending alone (only a Manual switched on and off again resumes pacing).
    struct Case {
        const char* name;
        std::function<void(TCustomVantuscreen&)> write;
        std::vector<int> frames;
    };
    // Reverse written after the last tick must not turn the run around. A Progress write is drawn
    // as one more frame at 50, but it still ends in a single completion.
    const Case cases[] = {
        {"Reverse", [](TCustomVantuscreen& c) { c.setReverse(true); }, {30, 60, 90, 100}},
        {"Progress", [](TCustomVantuscreen& c) { c.setProgress(50); }, {30, 60, 90, 100, 50}},
    };
    for (const Case& c : cases) {
        Rig rig(true);
        rig.control.setPicture(solidBitmap(8, 6, kNew));
        rig.control.Execute();
        // The wait ends once 100 is recorded, before the queued Finish has been serviced.
        rig.control.serviceUntil([&] { return !rig.progress.empty() && rig.progress.back() == 100; });
        c.write(rig.control);
        rig.control.serviceUntil([&] { return !rig.control.Busy(); });
        EXPECT_EQ(rig.progress, c.frames) << c.name;
        EXPECT_EQ(rig.completions, 1) << c.name;
        EXPECT_EQ(rig.control.Worker(), nullptr);
    }
}

TEST(VantuscreenTest, ADetachedSurfaceIsNoLongerWokenWhenSetSurfaceReturns) {
    // A host whose wake-up takes a while, and which records a wake-up that is still going on
    // after the control let it go (its owner would free it then).
    struct SlowWakeSurface : RecordingSurface {
        void wakeUi() override {
            waking = true;
            // The 30 ms sleep keeps the wake-up in progress while the test detaches the surface.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (detached) wokenAfterDetach = true;
        }
        std::atomic<bool> waking{false};
        std::atomic<bool> detached{false};
        std::atomic<bool> wokenAfterDetach{false};
    };
    SlowWakeSurface surface;
    TVantuscreen control;
    control.setSurface(&surface);
    control.setPicture(solidBitmap(8, 8, kNew));
    control.Execute();
    while (!surface.waking) std::this_thread::yield();
    control.setSurface(nullptr);
    surface.detached = true;
    control.Stop();
    // The test expects setSurface to return only after any wake-up in progress has finished, so no
    // wake-up runs after the detach.
    EXPECT_FALSE(surface.wokenAfterDetach);
}

}  // namespace
}  // namespace transition
