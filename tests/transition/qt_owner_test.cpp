// The control under owners that drive it the way the slideshow runner and the preview window
// do: freeing it from its own events, stopping it from a frame, tearing its host down while a
// threaded transition runs. Real widgets, a real event loop, real workers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qt_host_fixture.h"

namespace transition {
namespace {

using testing::application;
using testing::runEventsFor;
using testing::runEventsUntil;
using testing::solidBitmap;

// A shown host widget and a threaded control in it, both owned here so that a test may free
// either at any moment.
struct HostedRun {
    explicit HostedRun(int style = 10) {
        application();
        widget = std::make_unique<platform::ControlWidget>();
        widget->resize(40, 30);
        widget->show();
        control = std::make_unique<TVantuscreen>();
        widget->setControl(control.get());
        control->setAutoSize(false);
        control->setStyle(effects::TShowStyle(style));
        control->setStep(10);
        control->setDelay(1);
        control->OnComplete = [this](TCustomVantuscreen&) { ++completions; };
        control->setPicture(solidBitmap(40, 30, 0x0000ff));
    }
    ~HostedRun() {
        control.reset();
        widget.reset();
    }

    std::unique_ptr<platform::ControlWidget> widget;
    std::unique_ptr<TVantuscreen> control;
    int completions = 0;
};

TEST(QtHostTest, OwnerFreesTheControlAndItsHostFromOnComplete) {
    for (const bool freeHostToo : {false, true}) {
        HostedRun run;
        bool completed = false;
        run.control->OnComplete = [&](TCustomVantuscreen&) {
            completed = true;
            if (freeHostToo) run.widget.reset();
            run.control.reset();  // the handler itself goes with the control: nothing after this
        };
        run.control->Execute();
        ASSERT_TRUE(runEventsUntil([&] { return completed; })) << "host freed " << freeHostToo;
        EXPECT_EQ(run.control, nullptr);
        runEventsFor(20);  // wake-ups still queued find nothing freed
        if (run.widget) run.widget->repaint();  // the host no longer reaches the freed control
    }
}

enum class FrameEvent { Progress, BeforeNewFrame, AfterNewFrame, CustomDraw };

const char* nameOf(FrameEvent event) {
    switch (event) {
        case FrameEvent::Progress: return "OnProgress";
        case FrameEvent::BeforeNewFrame: return "OnBeforeNewFrame";
        case FrameEvent::AfterNewFrame: return "OnAfterNewFrame";
        case FrameEvent::CustomDraw: return "OnCustomDraw";
    }
    return "";
}

// Calls `handler` from the given frame event of the control.
void onFrameEvent(TCustomVantuscreen& control, FrameEvent event, std::function<void()> handler) {
    const auto drawEvent = [handler](TCustomVantuscreen&, raster::Bitmap&, raster::Bitmap&) {
        handler();
    };
    switch (event) {
        case FrameEvent::Progress:
            control.OnProgress = [handler](TCustomVantuscreen&) { handler(); };
            break;
        case FrameEvent::BeforeNewFrame: control.OnBeforeNewFrame = drawEvent; break;
        case FrameEvent::AfterNewFrame: control.OnAfterNewFrame = drawEvent; break;
        case FrameEvent::CustomDraw: control.OnCustomDraw = drawEvent; break;
    }
}

TEST(QtHostTest, StopOrFreeFromAFrameEventEndsTheThreadedRunAfterThatFrame) {
    for (const FrameEvent event : {FrameEvent::Progress, FrameEvent::BeforeNewFrame,
                                   FrameEvent::AfterNewFrame, FrameEvent::CustomDraw}) {
        for (const bool free : {false, true}) {
            SCOPED_TRACE(std::string(nameOf(event)) + (free ? " frees" : " stops"));
            HostedRun run(event == FrameEvent::CustomDraw ? 0 : 10);
            int frames = 0;
            bool acted = false;
            std::unique_ptr<TVantuscreen>& control = run.control;
            onFrameEvent(*control, event, [&frames, &acted, &control, free] {
                if (++frames != 3) return;
                acted = true;
                if (free) {
                    control.reset();
                } else {
                    control->Stop();
                }
            });
            run.control->Execute();
            ASSERT_TRUE(runEventsUntil([&] { return acted; }));
            runEventsFor(30);  // a worker still pacing would compose more frames meanwhile
            EXPECT_EQ(frames, 3);
            EXPECT_EQ(run.completions, 0);
            if (!free) {
                EXPECT_FALSE(run.control->Busy());
                EXPECT_EQ(run.control->Worker(), nullptr);
                EXPECT_EQ(run.control->NewBitmap(), nullptr);
                // The control runs the next transition as usual.
                run.control->setPicture(solidBitmap(40, 30, 0x00ff00));
                run.control->Execute();
                ASSERT_TRUE(runEventsUntil([&] { return run.completions == 1; }));
            }
        }
    }
}

TEST(QtHostTest, HostTornDownMidTransitionIsNeverTouchedAgain) {
    for (const bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stopped first" : "running");
        HostedRun run;
        run.control->setStep(1);
        int frames = 0;
        run.control->OnProgress = [&](TCustomVantuscreen&) { ++frames; };
        run.control->Execute();
        ASSERT_TRUE(runEventsUntil([&] { return frames >= 3; }));
        if (stopFirst) run.control->Stop();
        run.widget.reset();
        EXPECT_EQ(run.control->surface(), nullptr);
        runEventsFor(20);
        // Without a host nothing wakes the user-interface thread; Stop services the worker.
        run.control->Stop();
        EXPECT_FALSE(run.control->Busy());
        EXPECT_EQ(run.completions, 0);
    }
}

}  // namespace
}  // namespace transition
