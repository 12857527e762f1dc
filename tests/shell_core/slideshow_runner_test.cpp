#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "settings/saver_setting.h"
#include "shell/core/slideshow_runner.h"
#include "shell_core/fake_host.h"

namespace shell_core_test {
namespace {

using settings::SaverSetting;

// A tick that finds no picture to show (every entry missing) still goes on to the next one
// after "ImageInterval" seconds: the timer never stops for good, an interval beyond the timer's
// range is held at the longest one, and 0 means no further tick.
TEST(SlideshowRunnerTest, ATickWithoutAPictureReArmsTheTimerForTheInterval) {
    struct Case {
        std::int32_t imageInterval;
        bool active;
        int interval;
    } cases[] = {
        {1, true, 1000},
        {30, true, 30000},
        {3'000'000, true, std::numeric_limits<std::int32_t>::max()},
        {0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imageInterval);
        SaverSetting = settings::TSaverSetting{};
        SaverSetting.Pictures = {"/nonexistent/imagesaver/a.jpg"};
        SaverSetting.ImageInterval = c.imageInterval;
        std::vector<std::string> trace;
        FakeHost host(trace);
        shell::SlideshowRunner runner(
            [&host](std::function<void()> tick) { return host.makeTimer(std::move(tick)); },
            nullptr, nullptr, false);
        runner.Start();
        ASSERT_TRUE(runner.Timer().isActive());
        EXPECT_EQ(runner.Timer().interval(), 100);  // the first tick comes soon
        FakeTimer& timer = static_cast<FakeTimer&>(runner.Timer());
        timer.fire();
        EXPECT_FALSE(runner.StepWaiting());
        EXPECT_FALSE(runner.Display().Busy());
        EXPECT_EQ(runner.Timer().isActive(), c.active);
        EXPECT_EQ(runner.Timer().interval(), c.interval);
        EXPECT_EQ(runner.CurrentFile(), "");
    }
    SaverSetting = settings::TSaverSetting{};
}

}  // namespace
}  // namespace shell_core_test
