// The show's choices and the exit rules as tables.
#include <gtest/gtest.h>

#include <set>

#include "raster/random.h"
#include "settings/effect_list.h"
#include "shell/exit_rules.h"
#include "shell/show_rules.h"

namespace shell {
namespace {

// In order, the index wraps: 2 of 3 gives 0, a start of -1 gives 0, and an empty list gives -1.
// When shuffling, a single picture is always 0, and two pictures must alternate because a draw
// never repeats the current one.
TEST(ShowRulesTest, PictureOrderWrapsAndShuffleNeverRepeatsWithTwoOrMore) {
    EXPECT_EQ(NextPictureIndex(-1, 3, false), 0);
    EXPECT_EQ(NextPictureIndex(1, 3, false), 2);
    EXPECT_EQ(NextPictureIndex(2, 3, false), 0);
    EXPECT_EQ(NextPictureIndex(-1, 0, false), -1);
    // A fixed seed makes the 200 shuffled draws reproducible from run to run.
    raster::RandSeed(12345);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(NextPictureIndex(0, 1, true), 0);
    int current = 0;
    for (int i = 0; i < 200; ++i) {
        const int next = NextPictureIndex(current, 2, true);
        ASSERT_NE(next, current);
        current = next;
    }
}

// Pictures for which the exists callback is false are skipped. In order, index 0 skips 1 and gives
// 2, while 3 wraps round to 0. When none exist, or the list is empty, both modes give -1 instead
// of looping.
TEST(ShowRulesTest, MissingEntriesArePassedOverWithoutBiasingTheShuffle) {
    // A, missing B, C, D.
    const auto exists = [](int index) { return index != 1; };
    EXPECT_EQ(NextExistingPicture(0, 4, false, exists), 2);  // in order: the next one there
    EXPECT_EQ(NextExistingPicture(3, 4, false, exists), 0);
    EXPECT_EQ(NextExistingPicture(0, 4, false, [](int) { return false; }), -1);
    EXPECT_EQ(NextExistingPicture(0, 4, true, [](int) { return false; }), -1);
    EXPECT_EQ(NextExistingPicture(-1, 0, true, exists), -1);

    raster::RandSeed(20261213);
    int counts[4] = {};
    int current = -1;
    // The bounds are 4000/3 = 1333 plus or minus 150, so each count must lie strictly between 1183
    // and 1483.
    constexpr int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i) {
        const int next = NextExistingPicture(current, 4, true, exists);
        // Even with a hole in the list, a shuffled draw never returns the picture already showing.
        ASSERT_NE(next, current);
        ++counts[next];
        current = next;
    }
    // The missing entry is never chosen, not even once in 4000 draws.
    EXPECT_EQ(counts[1], 0);
    // Each of the three is drawn a third of the time (1333); passing over B to C would give C
    // half of all draws.
    for (const int index : {0, 2, 3}) {
        EXPECT_GT(counts[index], kDraws / 3 - 150) << index;
        EXPECT_LT(counts[index], kDraws / 3 + 150) << index;
    }
}

// Only reachable members can be drawn. In "1,150,151," the value 150 is drawn but 151 never is, so
// the upper limit lies between them. The stored order does not matter: "3,128,77," yields all
// three. An empty list gives only 0. With seed 99, 300 draws per case are enough to meet every
// reachable member.
TEST(ShowRulesTest, StylesAreDrawnOnlyFromReachableMembers) {
    struct Case {
        const char* list;
        std::set<int> possible;
    } cases[] = {
        {"", {0}},   {"0,151,", {0}},  // stored but unreachable: a plain change, never an endless
                                       // draw
        {"7,", {7}}, {"1,150,151,", {1, 150}}, {"3,128,77,", {3, 77, 128}},
    };
    raster::RandSeed(99);
    for (const Case& c : cases) {
        const settings::TEffectSet set = settings::ParseEffectList(c.list);
        std::set<int> seen;
        for (int i = 0; i < 300; ++i)
            seen.insert(ChooseStyle(set));
        EXPECT_EQ(seen, c.possible) << c.list;
    }
}

// ExitDecision reports whether to try closing and whether the message counts as handled. Esc-only
// overrides the other flags: a letter or click does nothing, while Esc closes even with every
// other flag off. ShowCursor lets keys close but stops clicks, even with MousePress set. Clicks
// that close are also marked handled. A screensaver request is handled without closing, even under
// default settings. Middle clicks, the wheel and double clicks never close.
TEST(ExitRulesTest, EachInputUnderEachSetting) {
    using In = SaverInput;
    struct Case {
        const char* name;
        ExitSettings settings;  // MouseMove, MousePress, KeyboardPress, ShowCursor, OnlyEsc
        In input;
        bool esc;
        bool tryClose;
        bool handled;
    } cases[] = {
        {"key with KeyboardPress",
         {false, false, true, false, false},
         In::KeyDown,
         false,
         true,
         false},
        {"key without KeyboardPress",
         {true, true, false, false, false},
         In::KeyDown,
         false,
         false,
         false},
        {"key with ShowCursor only",
         {false, false, false, true, false},
         In::KeyDown,
         false,
         true,
         false},
        {"Esc-only: a letter", {true, true, true, false, true}, In::KeyDown, false, false, false},
        {"Esc-only: Esc", {false, false, false, false, true}, In::KeyDown, true, true, false},
        {"Esc-only: click",
         {true, true, true, false, true},
         In::LeftButtonDown,
         false,
         false,
         false},
        {"left click with MousePress",
         {false, true, false, false, false},
         In::LeftButtonDown,
         false,
         true,
         true},
        {"right click with MousePress",
         {false, true, false, false, false},
         In::RightButtonDown,
         false,
         true,
         true},
        {"left click without MousePress",
         {true, false, true, false, false},
         In::LeftButtonDown,
         false,
         false,
         false},
        {"click with ShowCursor",
         {true, true, true, true, false},
         In::LeftButtonDown,
         false,
         false,
         false},
        {"middle click",
         {true, true, true, false, false},
         In::MiddleButtonDown,
         false,
         false,
         false},
        {"wheel", {true, true, true, false, false}, In::Wheel, false, false, false},
        {"double click", {true, true, true, false, false}, In::DoubleClick, false, false, false},
        {"screensaver request", {}, In::ScreenSaveCommand, false, false, true},
        {"anything else", {true, true, true, false, false}, In::Other, false, false, false},
    };
    for (const Case& c : cases) {
        int allowance = 0;  // a move would count at once
        const ExitDecision d = ApplicationMessage(c.settings, c.input, c.esc, allowance);
        EXPECT_EQ(d.tryClose, c.tryClose) << c.name;
        EXPECT_EQ(d.handled, c.handled) << c.name;
    }
}

// Starting from the full allowance, each move uses one unit. The first six moves leave the show
// running and the seventh closes it.
TEST(ExitRulesTest, SixMovesAreToleratedTheSeventhCloses) {
    const ExitSettings moves{true, false, false, false, false};
    int allowance = kMouseMoveAllowance;
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(ApplicationMessage(moves, SaverInput::MouseMove, false, allowance).tryClose);
    }
    EXPECT_TRUE(ApplicationMessage(moves, SaverInput::MouseMove, false, allowance).tryClose);

    // Moves never count with ShowCursor, with Esc only, or without MouseMove.
    for (const ExitSettings s : {ExitSettings{true, false, false, true, false},
                                 ExitSettings{true, false, false, false, true},
                                 ExitSettings{false, true, true, false, false}}) {
        // Starting at zero, any move that counted would close at once. The allowance also stays at
        // zero afterwards, which shows these settings do not decrement it.
        int none = 0;
        EXPECT_FALSE(ApplicationMessage(s, SaverInput::MouseMove, false, none).tryClose);
        EXPECT_EQ(none, 0);
    }
}

}  // namespace
}  // namespace shell
