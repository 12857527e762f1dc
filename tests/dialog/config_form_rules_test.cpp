/*
 * Checks the dialog rules that sit apart from any real controls. FormShowView turns a saved
 * record, plus whether a readme exists, into a FormView that describes each control's state,
 * range-fixed values and link texts. ApplyFormInput writes a FormInput back into the record.
 * inputAsShown joins the two, so a record can be shown and saved with nothing changed and the
 * result compared. SpinValueFromText, WebsiteLink, LinkToOpen and the named colour table are
 * tested on their own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialog/config_form_rules.h"

namespace dialog {
namespace {

using settings::TSaverSetting;

// A record as LoadAllSettings leaves it for a file without keys.
TSaverSetting defaults() {
    TSaverSetting s;
    s.RandomImage = true;
    s.PlayMusic = true;
    s.LoopMusic = true;
    // Interval and speed start at 3, inside the ranges 1..1000 and 1..5. A round trip from these
    // defaults therefore triggers no clamping unless a case asks for it.
    s.ImageInterval = 3;
    s.EffectSpeed2 = 3;
    s.MousePress = true;
    s.KeyboardPress = true;
    s.ScrName = "Screensaver Setting";
    return s;
}

// ImageSize 0, 1 or 2 checks the matching one of three size buttons, and any other value checks
// none. Interval is clamped into 1..1000 and speed into 1..5. The lowest int, written as
// -2147483647 - 1 because 2147483648 does not fit an int literal, clamps to 1.
TEST(FormShowView, SizeIntervalAndSpeedShowInRange) {
    const struct {
        int imageSize, interval, speed;
        SizeButtons checked;
        int shownInterval, shownSpeed;
    } cases[] = {
        {0, 3, 3, {true, false, false}, 3, 3},
        {1, 1000, 1, {false, true, false}, 1000, 1},
        {2, 1, 5, {false, false, true}, 1, 5},
        {7, 0, 9, {false, false, false}, 1, 5},  // nothing checked; both brought into range
        {255, 1001, 0, {false, false, false}, 1000, 1},
        {3, -5, -2147483647 - 1, {false, false, false}, 1, 1},
    };
    for (const auto& c : cases) {
        TSaverSetting s = defaults();
        s.ImageSize = std::uint8_t(c.imageSize);
        s.ImageInterval = c.interval;
        s.EffectSpeed2 = c.speed;
        const FormView view = FormShowView(s, false);
        EXPECT_EQ(view.sizeChecked, c.checked) << "ImageSize " << c.imageSize;
        EXPECT_EQ(view.interval, c.shownInterval) << "ImageInterval " << c.interval;
        EXPECT_EQ(view.speed, c.shownSpeed) << "EffectSpeed2 " << c.speed;
    }
}

// The two order buttons are exclusive: shuffle follows RandomImage and normalize is its inverse.
TEST(FormShowView, OrderButtonsFollowRandomImage) {
    TSaverSetting s = defaults();
    for (const bool random : {false, true}) {
        s.RandomImage = random;
        const FormView view = FormShowView(s, false);
        EXPECT_EQ(view.normalizeChecked, !random);
        EXPECT_EQ(view.shuffleChecked, random);
    }
}

// The music box is enabled only when the Music list is non-empty, and checked only when it is also
// enabled and PlayMusic is set. The caption box is enabled for any nonzero Position, and checked
// when it is enabled and ForceHide is off.
TEST(FormShowView, MusicAndCaptionBoxesNeedSomethingToSwitch) {
    const struct {
        const char* name;
        bool hasMusic, playMusic;
        int position;
        bool forceHide;
        bool musicEnabled, musicChecked, captionEnabled, captionChecked;
    } cases[] = {
        {"music and a caption place", true, true, 3, false, true, true, true, true},
        {"music switched off, caption hidden", true, false, 5, true, true, false, true, false},
        {"no music: unchecked whatever the file held", false, true, 1, false, false, false, true,
         true},
        {"no caption place: unchecked", true, true, 0, false, true, true, false, false},
        {"neither", false, false, 0, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        TSaverSetting s = defaults();
        if (c.hasMusic)
            s.Music = {"/music/track.mp3"};
        s.PlayMusic = c.playMusic;
        s.Position = std::uint8_t(c.position);
        s.ForceHide = c.forceHide;
        const FormView view = FormShowView(s, false);
        EXPECT_EQ(view.playMusicEnabled, c.musicEnabled) << c.name;
        EXPECT_EQ(view.playMusicChecked, c.musicChecked) << c.name;
        EXPECT_EQ(view.captionEnabled, c.captionEnabled) << c.name;
        EXPECT_EQ(view.captionChecked, c.captionChecked) << c.name;
    }
}

// Either ShowCursor or OnlyEscKeyExit greys the event boxes. Their ticks still mirror the record,
// in the order MouseMove, MousePress, KeyboardPress, ShowCursor, OnlyEscKeyExit.
TEST(FormShowView, CursorOrEscOnlyGreysTheEventBoxesAndKeepsTheirTicks) {
    const struct {
        bool showCursor, escOnly, enabled;
    } cases[] = {
        {false, false, true},
        {true, false, false},
        {false, true, false},
        {true, true, false},
    };
    for (const auto& c : cases) {
        TSaverSetting s = defaults();
        s.MouseMove = true;
        s.MousePress = false;
        s.KeyboardPress = true;
        s.ShowCursor = c.showCursor;
        s.OnlyEscKeyExit = c.escOnly;
        const FormView view = FormShowView(s, false);
        EXPECT_EQ(view.eventBoxesEnabled, c.enabled) << c.showCursor << c.escOnly;
        EXPECT_EQ(view.exitBoxes, (ExitBoxes{true, false, true, c.showCursor, c.escOnly}));
        EXPECT_EQ(EventBoxesEnabled(c.showCursor, c.escOnly), c.enabled);
    }
}

TEST(FormShowView, AuthorAndWebLinks) {
    // 150 characters, so the 100-character cap on the shown text applies.
    const std::string longHost(150, 'h');
    const struct {
        const char* name;
        std::string author, website, email;
        LinkText authorLink, websiteLink;
        bool authorMovedDown;
    } cases[] = {
        {"web page: the http prefix hidden, opened in full",
         "Ann",
         "http://www.example.org/",
         "",
         {"Ann", ""},
         {"www.example.org/", "http://www.example.org/"},
         false},
        {"prefix in any case",
         "Ann",
         "HtTp://Example.ORG",
         "",
         {"Ann", ""},
         {"Example.ORG", "HtTp://Example.ORG"},
         false},
        {"only a leading prefix is hidden",
         "Ann",
         "see http://example.org",
         "",
         {"Ann", ""},
         {"see http://example.org", "see http://example.org"},
         false},
        {"https shown as it is",
         "Ann",
         "https://example.org",
         "",
         {"Ann", ""},
         {"https://example.org", "https://example.org"},
         false},
        {"at most 100 characters after the prefix",
         "Ann",
         "http://" + longHost,
         "",
         {"Ann", ""},
         {longHost.substr(0, 100), "http://" + longHost},
         false},
        {"mail only: the web label becomes the mail link",
         "Ann",
         "",
         "ann@example.org",
         {"Ann", ""},
         {"ann@example.org", "mailto:ann@example.org"},
         false},
        {"both: the author becomes the mail link",
         "Ann",
         "http://example.org",
         "ann@example.org",
         {"Ann", "mailto:ann@example.org"},
         {"example.org", "http://example.org"},
         false},
        {"neither: the author moves to the web line", "Ann", "", "", {"Ann", ""}, {"", ""}, true},
    };
    for (const auto& c : cases) {
        TSaverSetting s = defaults();
        s.Author = c.author;
        s.Website = c.website;
        s.ScrEmail = c.email;
        const FormView view = FormShowView(s, false);
        EXPECT_EQ(view.author, c.authorLink) << c.name;
        EXPECT_EQ(view.website, c.websiteLink) << c.name;
        EXPECT_EQ(view.authorOnWebsiteLine, c.authorMovedDown) << c.name;
    }
}

TEST(FormShowView, LongUtf8AddressIsCutBetweenCharacters) {
    std::string host;
    for (int i = 0; i < 60; ++i)
        host += "\xC3\xA9";  // é: 2 bytes
    const LinkText link = WebsiteLink("http://" + host);
    EXPECT_EQ(link.text, host.substr(0, 100));  // 50 whole characters
    EXPECT_EQ(link.target, "http://" + host);
}

// The options and exit tabs show only without NoUserSetting, and the page then opens on options,
// otherwise on the readme. The readme tab shows when a readme exists or the options tab is shown.
// The powered-by line follows HideAvantuText alone.
TEST(FormShowView, PagesAndPoweredByLine) {
    const struct {
        const char* name;
        bool noUserSetting, readme, hideAvantu;
        bool options, exit, readmeTab, poweredBy;
        FormPage page;
    } cases[] = {
        {"everything", false, true, false, true, true, true, true, FormPage::Options},
        {"empty readme keeps its tab with the options", false, false, true, true, true, true, false,
         FormPage::Options},
        {"no user setting: the readme alone", true, true, false, false, false, true, true,
         FormPage::Readme},
        {"no user setting and no readme: no tabs at all", true, false, false, false, false, false,
         true, FormPage::Readme},
    };
    for (const auto& c : cases) {
        TSaverSetting s = defaults();
        s.NoUserSetting = c.noUserSetting;
        s.HideAvantuText = c.hideAvantu;
        const FormView view = FormShowView(s, c.readme);
        EXPECT_EQ(view.optionsTabVisible, c.options) << c.name;
        EXPECT_EQ(view.exitTabVisible, c.exit) << c.name;
        EXPECT_EQ(view.readmeTabVisible, c.readmeTab) << c.name;
        EXPECT_EQ(view.poweredByVisible, c.poweredBy) << c.name;
        EXPECT_EQ(view.currentPage, c.page) << c.name;
    }
}

// What OK writes, starting from the controls as FormShow set them for a record.
FormInput inputAsShown(const TSaverSetting& s) {
    const FormView view = FormShowView(s, false);
    FormInput input;
    input.exitBoxes = view.exitBoxes;
    input.backgroundColor = view.backgroundColor;
    input.intervalText = std::to_string(view.interval);
    input.speedText = std::to_string(view.speed);
    input.sizeChecked = view.sizeChecked;
    input.shuffleChecked = view.shuffleChecked;
    input.playMusicEnabled = view.playMusicEnabled;
    input.playMusicChecked = view.playMusicChecked;
    input.captionEnabled = view.captionEnabled;
    input.captionChecked = view.captionChecked;
    return input;
}

// Saving without touching any control writes back the record with only its fixes applied. An empty
// music list saves PlayMusic false, Position 0 saves ForceHide true, and interval and speed are
// clamped. An ImageSize with no checked button, greyed ticks and a colour with the high bit set
// stay as they were.
TEST(ApplyFormInput, UntouchedControlsWriteTheRecordBackWithItsFixes) {
    const struct {
        const char* name;
        void (*prepare)(TSaverSetting&);
        void (*expect)(TSaverSetting&);
    } cases[] = {
        {"an empty music list saves PlayMusic false",
         [](TSaverSetting& s) { s.Music.clear(), s.PlayMusic = true; },
         [](TSaverSetting& s) { s.PlayMusic = false; }},
        {"music present keeps PlayMusic", [](TSaverSetting& s) { s.PlayMusic = true; },
         [](TSaverSetting&) {}},
        {"Position 0 saves ForceHide true",
         [](TSaverSetting& s) { s.Position = 0, s.ForceHide = false; },
         [](TSaverSetting& s) { s.ForceHide = true; }},
        {"a caption place keeps ForceHide",
         [](TSaverSetting& s) { s.Position = 2, s.ForceHide = false; }, [](TSaverSetting&) {}},
        {"ImageInterval 0 is saved as 1", [](TSaverSetting& s) { s.ImageInterval = 0; },
         [](TSaverSetting& s) { s.ImageInterval = 1; }},
        {"EffectSpeed2 9 is saved as 5", [](TSaverSetting& s) { s.EffectSpeed2 = 9; },
         [](TSaverSetting& s) { s.EffectSpeed2 = 5; }},
        {"ImageSize 7 checks nothing and stays 7", [](TSaverSetting& s) { s.ImageSize = 7; },
         [](TSaverSetting&) {}},
        {"Esc only keeps the greyed ticks",
         [](TSaverSetting& s) {
             s.OnlyEscKeyExit = true, s.MouseMove = true, s.MousePress = false;
         },
         [](TSaverSetting&) {}},
        {"a system colour stays as it is",
         [](TSaverSetting& s) { s.BackgroundColor = settings::TColor(0x8000000F); },
         [](TSaverSetting&) {}},
    };
    for (const auto& c : cases) {
        TSaverSetting before = defaults();
        // A music entry and a nonzero Position in the base record keep the PlayMusic and ForceHide
        // fixes out of the way, except in the cases that undo them.
        before.Music = {"/m.mp3"};
        before.Position = 1;
        // expected starts from the prepared record, so each case states only the fields its fix
        // changes.
        c.prepare(before);
        TSaverSetting expected = before;
        c.expect(expected);

        TSaverSetting after = before;
        ApplyFormInput(inputAsShown(before), after);
        EXPECT_EQ(after.PlayMusic, expected.PlayMusic) << c.name;
        EXPECT_EQ(after.ForceHide, expected.ForceHide) << c.name;
        EXPECT_EQ(after.ImageInterval, expected.ImageInterval) << c.name;
        EXPECT_EQ(after.EffectSpeed2, expected.EffectSpeed2) << c.name;
        EXPECT_EQ(after.ImageSize, expected.ImageSize) << c.name;
        EXPECT_EQ(after.RandomImage, expected.RandomImage) << c.name;
        EXPECT_EQ(after.BackgroundColor, expected.BackgroundColor) << c.name;
        EXPECT_EQ(after.MouseMove, expected.MouseMove) << c.name;
        EXPECT_EQ(after.MousePress, expected.MousePress) << c.name;
        EXPECT_EQ(after.KeyboardPress, expected.KeyboardPress) << c.name;
        EXPECT_EQ(after.ShowCursor, expected.ShowCursor) << c.name;
        EXPECT_EQ(after.OnlyEscKeyExit, expected.OnlyEscKeyExit) << c.name;
    }
}

TEST(ApplyFormInput, ChangedControlsAndNothingElse) {
    TSaverSetting before = defaults();
    before.Music = {"/m.mp3"};
    before.Position = 4;
    before.ScrName = "Title";
    before.FontName = "Arial";
    FormInput input = inputAsShown(before);
    input.exitBoxes = {true, false, false, true, false};
    input.backgroundColor = 0x800000;
    input.intervalText = "45";
    input.speedText = "2";
    // The third size button saves ImageSize 2. Unchecking the enabled caption box saves ForceHide
    // true.
    input.sizeChecked = {false, false, true};
    input.shuffleChecked = false;
    input.playMusicChecked = false;
    input.captionChecked = false;

    TSaverSetting after = before;
    ApplyFormInput(input, after);
    EXPECT_TRUE(after.MouseMove);
    EXPECT_FALSE(after.MousePress);
    EXPECT_FALSE(after.KeyboardPress);
    EXPECT_TRUE(after.ShowCursor);
    EXPECT_FALSE(after.OnlyEscKeyExit);
    EXPECT_EQ(after.BackgroundColor, 0x800000);
    EXPECT_EQ(after.ImageInterval, 45);
    EXPECT_EQ(after.EffectSpeed2, 2);
    EXPECT_EQ(after.ImageSize, 2);
    EXPECT_FALSE(after.RandomImage);
    EXPECT_FALSE(after.PlayMusic);
    EXPECT_TRUE(after.ForceHide);
    // Fields the dialog does not edit.
    EXPECT_EQ(after.ScrName, "Title");
    EXPECT_EQ(after.FontName, "Arial");
    EXPECT_EQ(after.Position, 4);
    EXPECT_TRUE(after.LoopMusic);
}

// Decimal text with optional surrounding spaces and a plus sign is read, then clamped into [min,
// max], even beyond the int range. Any other text, such as empty text, trailing letters, an inner
// space or hex, gives the minimum.
TEST(SpinValueFromText, NumbersClampOtherTextIsTheMinimum) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"45", 45},
        {" 45 ", 45},
        {"+7", 7},
        {"0", 1},
        {"-4", 1},
        {"1000", 1000},
        {"1001", 1000},
        {"99999999999999999999", 1000},
        {"-99999999999999999999", 1},
        {"", 1},
        {"abc", 1},
        {"12a", 1},
        {"4 5", 1},
        {"0x10", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpinValueFromText(c.text, kIntervalMin, kIntervalMax), c.value)
            << '"' << c.text << '"';
    EXPECT_EQ(SpinValueFromText("9", kSpeedMin, kSpeedMax), 5);
}

TEST(LinkToOpen, OnlyWebAndMailTargets) {
    const struct {
        const char* target;
        std::optional<std::string> opened;
    } cases[] = {
        {"http://www.example.org/a?b=c", "http://www.example.org/a?b=c"},
        {"HTTP://EXAMPLE.ORG", "HTTP://EXAMPLE.ORG"},
        {"https://example.org", "https://example.org"},
        {"www.example.org", "http://www.example.org"},
        {"mailto:ann@example.org", "mailto:ann@example.org"},
        {"MailTo:ann@example.org", "mailto:ann@example.org"},
        // The address cannot carry headers or attachments into the mail program.
        {"mailto:ann@example.org?attach=/etc/passwd&subject=x",
         "mailto:ann@example.org%3Fattach=%2Fetc%2Fpasswd%26subject=x"},
        {"mailto:a b@example.org", "mailto:a%20b@example.org"},
        {"mailto:", std::nullopt},
        {"", std::nullopt},
        {"example.org", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"ftp://example.org", std::nullopt},
        {"/usr/bin/xterm", std::nullopt},
        {"C:\\Windows\\notepad.exe", std::nullopt},
        {" http://example.org", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkToOpen(c.target), c.opened) << '"' << c.target << '"';
}

// Sixteen colours from Black to White, stored with red in the low byte and blue in bits 16-23.
// NamedColorIndex gives the position of a listed value, or nullopt for any other.
TEST(NamedColors, ListedByNameInTheirWindowsValues) {
    ASSERT_EQ(NamedColors().size(), 16u);
    EXPECT_EQ(NamedColors()[0].name, "Black");
    EXPECT_EQ(NamedColors()[15].name, "White");
    EXPECT_EQ(NamedColorIndex(0xFFFFFF), 15u);
    EXPECT_EQ(NamedColorIndex(0x0000FF), NamedColorIndex(NamedColors()[9].color));  // Red
    EXPECT_EQ(NamedColors()[9].name, "Red");
    EXPECT_EQ(NamedColors()[4].name, "Navy");
    EXPECT_EQ(NamedColors()[4].color, 0x800000);  // blue in bits 16-23
    EXPECT_EQ(NamedColorIndex(0x123456), std::nullopt);
}

}  // namespace
}  // namespace dialog
