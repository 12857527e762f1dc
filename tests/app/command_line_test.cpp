#include <gtest/gtest.h>

#include "app/command_line.h"

namespace app {
namespace {

WindowId frontWindow() { return 77; }

TEST(CommandLineTest, ArgumentsGiveTheRunMode) {
    struct Case {
        std::vector<std::string> args;
        std::int32_t mode;
        WindowId host;
        WindowId previousForeground;
    };
    const Case cases[] = {
        {{}, rmSettings, 0, 0},
        {{"/c:123"}, rmConfigure, 0, 77},
        {{"-C"}, rmConfigure, 0, 77},
        {{"/S"}, rmFullScreen, 0, 77},
        {{"/s"}, rmFullScreen, 0, 77},
        {{"-s"}, rmFullScreen, 0, 77},
        {{"/x"}, rmFullScreen, 0, 77},
        {{"/"}, rmFullScreen, 0, 77},  // no letter left: any other letter
        {{"/p"}, rmSettings, 0, 0},
        {{"/a"}, rmSettings, 0, 0},
        {{"/p12345"}, rmSettings, 0, 0},  // one argument: the number is not a window
        {{"/p", "0"}, rmPreview, 0, 0},
        {{"/a", "0"}, rmChangePassword, 0, 0},
        {{"/p", "12345"}, rmPreview, 12345, 0},
        {{"/P", "$1A"}, rmPreview, 26, 0},
        {{"/p", "0x400001"}, rmPreview, 0x400001, 0},
        {{"/a", "window"}, rmChangePassword, 0, 0},
    };
    for (const Case& c : cases) {
        const StartState state = parseArguments(c.args, frontWindow);
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(state.RunMode, c.mode) << shown;
        EXPECT_EQ(state.HostWindow, c.host) << shown;
        EXPECT_EQ(state.PreviousForegroundWindow, c.previousForeground) << shown;
    }
}

TEST(CommandLineTest, HostWindowNumbers) {
    struct Case {
        const char* text;
        WindowId id;
    };
    for (const Case c : {Case{"123", 123}, Case{"$FF", 255}, Case{"$FFFFFFFF", -1},
                         Case{"", 0}, Case{"12a", 0}, Case{"99999999999", 0}}) {
        EXPECT_EQ(ReadHostWindow(c.text), c.id) << c.text;
    }
}

}  // namespace
}  // namespace app
