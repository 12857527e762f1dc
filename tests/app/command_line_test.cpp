/*
 * Checks how the command line picks the run mode, host window and saved foreground window, using
 * Windows-style switches and xscreensaver hack options. It also checks the usage request and the
 * reading of host window numbers. parseArguments is given a stub in place of the real
 * foreground-window query, so each case can see whether that value was stored.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace app {
namespace {

// Stub foreground query. Its value 77 shows up in PreviousForegroundWindow only for the configure
// and full-screen cases below; every other mode leaves that field at 0.
WindowId frontWindow() { return 77; }

TEST(CommandLineTest, ArgumentsGiveTheRunMode) {
    struct Case {
        std::vector<std::string> args;
        std::int32_t mode;
        WindowId host;
        WindowId previousForeground;
    };
    // A switch letter is matched in either case and after either '/' or '-'. "/p" and "/a" pick
    // their mode only when a second argument follows, even "0" or non-numeric text, which give
    // host 0. Alone, or with the number joined on, they fall back to settings. The host accepts
    // decimal, '$'-prefixed hex ($1A is 26) and 0x hex.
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
        // The failure label shows only the first argument, so "/p" alone and "/p" "0" print the
        // same label.
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(state.RunMode, c.mode) << shown;
        EXPECT_EQ(state.HostWindow, c.host) << shown;
        EXPECT_EQ(state.PreviousForegroundWindow, c.previousForeground) << shown;
    }
}

TEST(CommandLineTest, HackOptionsInEitherSpellingFindTheHostWindow) {
    struct Case {
        std::vector<std::string> args;
        const char* environment;  // XSCREENSAVER_WINDOW
        std::optional<WindowId> window;
    };
    // A null environment means the variable is unset, and an empty value counts the same. Options
    // that take a value ("--delay 5", "--visual default") skip the next argument while flags like
    // --fps do not. So "--delay --root" never sees --root. Names must match exactly, so "--rooted"
    // and "--root=1" are not the root option.
    const Case cases[] = {
        {{"-root"}, "0x400001", 0x400001},
        {{"--root"}, "0x400001", 0x400001},
        {{"--root"}, nullptr, std::nullopt},  // the ordinary full-screen saver
        {{"--root"}, "", std::nullopt},
        {{"-window-id", "123"}, nullptr, 123},
        {{"--window-id", "123"}, nullptr, 123},
        {{"--window-id=123"}, nullptr, 123},
        {{"-window-id=0x1f"}, nullptr, 0x1f},
        {{"--window-id", "123"}, "0x400001", 123},  // the argument wins
        {{"--fps", "--delay", "5", "--visual", "default", "--root"}, "77", 77},
        {{"-install", "-mono", "-pair", "-window", "-root"}, "77", 77},
        {{"--delay", "--root"}, "77", std::nullopt},  // "--root" is the delay's value
        {{"--rooted"}, "77", std::nullopt},
        {{"--root=1"}, "77", std::nullopt},
        {{"/s"}, "77", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(XScreenSaverWindow(c.args, c.environment), c.window) << shown;
    }
}

TEST(CommandLineTest, HackOptionsNeverPickAnotherMode) {
    // The Windows reading would take "-pair" for P and "-c..." for the dialog; a line that
    // starts with a hack option is the saver, whatever follows.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-pair", "--root"}, {"--pair"}, {"-window"}, {"--delay", "3"}, {"-visual", "c"},
             {"--install"}, {"--mono"}, {"--fps"}, {"--window-id=5"}, {"--root"}}) {
        // Even "--window-id=5" leaves HostWindow at 0: parseArguments only reports full screen,
        // and the window comes from XScreenSaverWindow.
        const StartState state = parseArguments(args, frontWindow);
        EXPECT_EQ(state.RunMode, rmFullScreen) << args[0];
        EXPECT_EQ(state.HostWindow, 0) << args[0];
    }
    // Windows switches that share a first letter with a hack option keep their meaning.
    EXPECT_EQ(parseArguments({"-p", "12"}, frontWindow).RunMode, rmPreview);
    EXPECT_EQ(parseArguments({"-pa", "12"}, frontWindow).RunMode, rmPreview);
    EXPECT_EQ(parseArguments({"-c"}, frontWindow).RunMode, rmConfigure);
}

TEST(CommandLineTest, OnlyALeadingDoubleDashHelpAsksForTheUsage) {
    // Only an exact "--help" as the first argument asks for usage.
    EXPECT_TRUE(AsksForHelp({"--help"}));
    EXPECT_FALSE(AsksForHelp({"-h"}));  // the Windows reading: full screen
    EXPECT_FALSE(AsksForHelp({"/s", "--help"}));
    EXPECT_FALSE(AsksForHelp({}));
}

TEST(CommandLineTest, HostWindowNumbers) {
    struct Case {
        const char* text;
        WindowId id;
    };
    // "$FFFFFFFF" wraps to -1 in WindowId. Empty text, trailing letters and numbers too large all
    // give 0.
    for (const Case c : {Case{"123", 123}, Case{"$FF", 255}, Case{"$FFFFFFFF", -1},
                         Case{"", 0}, Case{"12a", 0}, Case{"99999999999", 0}}) {
        EXPECT_EQ(ReadHostWindow(c.text), c.id) << c.text;
    }
}

}  // namespace
}  // namespace app
