/*
 * Checks how settings text turns into values and how saving rewrites the settings file. The first
 * two tests give tables of strings straight to the integer and effect-list parsers.
 * ReadSettingsTest writes a settings file into the fixture's temporary folder, runs
 * `LoadAllSettings`, and checks the `SaverSetting` global. The save tests then call `SaveSettings`
 * and compare the bytes that were written. Loops that load more than once call `setProgramName` on
 * each round so that every case starts from empty globals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "settings/effect_list.h"
#include "settings/folders.h"
#include "settings/integer_text.h"
#include "settings/saver_fixture.h"
#include "settings/saver_setting.h"
#include "settings/setting_keys.h"
#include "settings/settings_file.h"

namespace {

using settings::SaverSetting;
using settings::TEffectSet;

// Hex is written with "0x", "0X" or "$", and a sign is accepted only on decimal numbers. Hex
// values of up to 32 bits wrap into int32, so "$FFFFFFFF" gives -1 and "0x80000000" gives
// INT32_MIN. Decimal 2147483648 overflows and is rejected. Surrounding spaces are rejected too,
// and an empty optional means the text was rejected.
TEST(SettingInteger, AcceptsDecimalDollarHexAndZeroXHex) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+7", 7},
        {"0x1E", 30},
        {"0X1e", 30},
        {"$1e", 30},
        {"$FFFFFFFF", -1},
        {"0x80000000", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", {}},
        {"$100000000", {}},
        {"abc", {}},
        {"", {}},
        {"-", {}},
        {"$", {}},
        {"0x", {}},
        {" 5", {}},
        {"5 ", {}},
        {"1e3", {}},
        {"0x1G", {}},
        {"-$10", {}},
    };
    for (const auto& c : cases) {
        // The text is printed in quotes so that the empty and space cases can be told apart in a
        // failure.
        EXPECT_EQ(settings::ParseSettingInteger(c.text), c.value) << '"' << c.text << '"';
    }
}

// A number counts only when a comma follows it, so "3,17,150" loses 150. Entries that do not parse
// or fall out of range are skipped: -1 and 999 are dropped, 151 is kept and 152 is not.
TEST(EffectList, CountsOnlyNumbersFollowedByAComma) {
    const struct {
        const char* text;
        std::vector<int> styles;
    } cases[] = {
        {"3,17,150,", {3, 17, 150}},
        {"3,17,150", {3, 17}},
        {"x,5,,999,-1,", {5}},
        {"0,151,152,", {0, 151}},
        {"$10,0x11,", {16, 17}},
        {"", {}},
        {",,,", {}},
        {" 4,", {}},
    };
    for (const auto& c : cases) {
        // The expected set is built bit by bit from the list, so an empty list means no effect is
        // set.
        TEffectSet expected;
        for (int style : c.styles)
            expected.set(std::size_t(style));
        EXPECT_EQ(settings::ParseEffectList(c.text), expected) << '"' << c.text << '"';
    }
}

class ReadSettingsTest : public settings_test::SaverTest {
protected:
    void load(const std::string& text) {
        // Every call writes the same settings file again before loading it.
        writeSettings(text);
        settings::LoadAllSettings();
    }
};

TEST_F(ReadSettingsTest, MissingFileGivesEveryDefault) {
    // No file is written, so every field must come out at its default.
    settings::LoadAllSettings();
    const settings::TSaverSetting& s = SaverSetting;
    EXPECT_TRUE(s.UseEffects.none());
    EXPECT_EQ(s.ImageSize, 0);
    EXPECT_TRUE(s.RandomImage);
    EXPECT_TRUE(s.PlayMusic);
    EXPECT_TRUE(s.LoopMusic);
    EXPECT_EQ(s.ImageInterval, 3);
    EXPECT_EQ(s.EffectSpeed2, 3);
    EXPECT_TRUE(s.MousePress);
    EXPECT_TRUE(s.KeyboardPress);
    EXPECT_FALSE(s.MouseMove);
    EXPECT_EQ(s.ScrName, "Screensaver Setting");
    EXPECT_EQ(s.X, 10);
    EXPECT_EQ(s.Y, 10);
    EXPECT_EQ(s.FontName, "MS Sans Serif");
    EXPECT_EQ(s.FontSize, 9);
    EXPECT_EQ(s.FontColor, 16777215);
    EXPECT_EQ(s.FlashQuality, 1);
    EXPECT_EQ(s.FlashStopTime, 10);
    EXPECT_EQ(s.VideoDownloadTime, 20);
    EXPECT_TRUE(s.FlashPreview);
    EXPECT_TRUE(s.VideoShowStatus);
    EXPECT_TRUE(s.WebRandom);
    EXPECT_FALSE(s.WebOffline);
    EXPECT_EQ(s.WebMaxInterval, 15);
    EXPECT_TRUE(s.Back_Mode_UseColor);
    EXPECT_TRUE(s.Back_Image_UseTiled);
    EXPECT_EQ(s.Back_Image_Filename, "");
    // This is compared only after loading, because DataFolder is empty until loading works it out.
    EXPECT_EQ(s.Back_Image_Path, settings::DataFolder + "background/");
    EXPECT_TRUE(s.Pictures.empty());
    // The only entry is the "saver" folder that the fixture made, which shows that loading created
    // no file.
    EXPECT_EQ(temp.tree(), std::vector<std::string>{"saver"}) << "loading writes nothing";
}

// Text that does not parse keeps the default ("abc" leaves ImageInterval at 3). Booleans are true
// for any nonzero value, and an empty value keeps the default. ImageSize keeps the low byte (258
// gives 2, -1 gives 255). Position values 9, -1, 257 and "x" all fall to 0, and quotes around "25"
// are stripped.
TEST_F(ReadSettingsTest, ReadsTheIntegerAndBooleanForms) {
    const struct {
        const char* key;
        const char* value;
        std::int32_t expected;
    } cases[] = {
        {"ImageInterval", "0x1E", 30},
        {"ImageInterval", "abc", 3},
        {"ImageInterval", "$A", 10},
        {"ImageInterval", "-4", -4},
        {"RandomImage", "2", 1},
        {"RandomImage", "", 1},
        {"RandomImage", "0", 0},
        {"RandomImage", "yes", 1},
        {"RandomImage", "-1", 1},
        {"ClearOldImage", "0x01", 1},
        {"BackgroundColor", "16711680", 16711680},
        {"ImageSize", "258", 2},
        {"ImageSize", "-1", 255},
        {"Position", "3", 3},
        {"Position", "5", 5},
        {"Position", "9", 0},
        {"Position", "-1", 0},
        {"Position", "257", 0},
        {"Position", "x", 0},
        {"X", "\"25\"", 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // The key table supplies both the section to write the line under and the member pointer
        // to read the result from.
        const settings::SettingKey* key = settings::FindSettingKey(c.key);
        ASSERT_NE(key, nullptr);
        // Starting over for each case keeps one case's values from leaking into the next.
        setProgramName("My Saver");
        load("[" + std::string(key->section) + "]\n" + c.key + "=" + c.value + "\n");
        std::int32_t actual = 0;
        // The key's field is a variant of member pointers. String and effect-set members fail the
        // case, and every other member is cast to int32, so a bool reads as 0 or 1.
        std::visit(
            [&](auto field) {
                if constexpr (std::is_same_v<decltype(field),
                                             std::string settings::TSaverSetting::*> ||
                              std::is_same_v<decltype(field),
                                             TEffectSet settings::TSaverSetting::*>) {
                    ADD_FAILURE() << "not a number";
                } else {
                    actual = static_cast<std::int32_t>(SaverSetting.*field);
                }
            },
            key->field);
        EXPECT_EQ(actual, c.expected);
    }
}

TEST_F(ReadSettingsTest, SectionAndKeyNamesIgnoreCase) {
    // Upper-case and lower-case section and key names in both sections still fill the right
    // fields.
    load("[SET]\nUSEEFFECTS=3,17,150,\nIMAGEINTERVAL=7\nscrname=Mine\n[caption]\nfontname=Arial\n");
    TEffectSet expected;
    expected.set(3).set(17).set(150);
    EXPECT_EQ(SaverSetting.UseEffects, expected);
    EXPECT_EQ(SaverSetting.ImageInterval, 7);
    EXPECT_EQ(SaverSetting.ScrName, "Mine");
    EXPECT_EQ(SaverSetting.FontName, "Arial");
}

// Relative names are joined to DataFolder, with each backslash turned into '/'. Names starting
// with a drive letter or a '/' stay as they are, and an empty value stays empty.
TEST_F(ReadSettingsTest, CompletesARelativeBackgroundFileInTheDataFolder) {
    const struct {
        const char* value;
        std::string expected;
    } cases[] = {
        {"sky.jpg", "DATA/sky.jpg"},
        {"background\\sky.jpg", "DATA/background/sky.jpg"},
        {"background\\winter\\sky.jpg", "DATA/background/winter/sky.jpg"},
        {"C:\\Pictures\\sky.jpg", "C:\\Pictures\\sky.jpg"},
        {"/srv/pictures/sky.jpg", "/srv/pictures/sky.jpg"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        setProgramName("My Saver");
        load(std::string("[Set]\nBack_Image_Filename=") + c.value + "\n");
        std::string expected = c.expected;
        // The "DATA/" prefix in the table is swapped for the real DataFolder, which is known only
        // after loading.
        if (expected.rfind("DATA/", 0) == 0)
            expected.replace(0, 5, settings::DataFolder);
        EXPECT_EQ(SaverSetting.Back_Image_Filename, expected);
    }
}

TEST_F(ReadSettingsTest, SaveKeepsUnknownLinesAndAddsMissingKeys) {
    const std::string original =
        "; written by the builder\r\n"
        "[Set]\r\n"
        "useeffects=1,2,\r\n"
        "ImageInterval=0x1E\r\n"
        "UnknownKey=keep me\r\n"
        "# not a comment=1\r\n"
        "ScrName=My Show\r\n"
        "Back_Image_Filename=sky.jpg\r\n"
        "Author=Someone\r\n"
        "\r\n"
        "[Pictures]\r\n"
        "C:\\gone\\a.jpg=1\r\n"
        "\r\n"
        "[captions]\r\n"
        "a.jpg=Hello\r\n";
    load(original);
    // ImageInterval and MouseMove are changed in memory; Author is changed too, but it must not
    // reach the file.
    SaverSetting.ImageInterval = 12;
    SaverSetting.MouseMove = true;
    SaverSetting.Author = "Changed in memory";
    settings::SaveSettings();

    const std::string saved = readSettings();
    // `rfind(...,0) == 0` checks that the saved text begins with this exact block. The original
    // lines stay in order, only ImageInterval gets its new value, Back_Image_Filename is written
    // in its completed form, and the first missing key, ImageSize, follows the last original line
    // of [Set].
    EXPECT_EQ(saved.rfind("; written by the builder\r\n[Set]\r\nuseeffects=1,2,\r\n"
                          "ImageInterval=12\r\nUnknownKey=keep me\r\n# not a comment=1\r\n"
                          "ScrName=My Show\r\nBack_Image_Filename=" +
                              settings::DataFolder + "sky.jpg\r\nAuthor=Someone\r\nImageSize=0\r\n",
                          0),
              0u)
        << saved;
    EXPECT_NE(saved.find("\r\nFlashQuality=1\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nMouseMove=1\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nBack_Image_Path=" + settings::DataFolder + "background/\r\n"),
              std::string::npos);
    // The [Pictures] and [captions] sections are kept byte for byte, and the missing [Caption]
    // section with its keys is added after them.
    EXPECT_NE(saved.find("\r\n\r\n[Pictures]\r\nC:\\gone\\a.jpg=1\r\n\r\n[captions]\r\n"
                         "a.jpg=Hello\r\n\r\n[Caption]\r\nForceHide=0\r\nPosition=0\r\n"),
              std::string::npos);
    // Equal counts of '\n' and '\r' mean every line ends with CRLF, including the lines that were
    // added.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'),
              std::count(saved.begin(), saved.end(), '\r'))
        << "every line ends with CRLF";
    EXPECT_EQ(saved.find("Author=Changed"), std::string::npos) << "Author is never saved";

    // Every saved key reads back as it was in memory.
    const settings::TSaverSetting before = SaverSetting;
    setProgramName("My Saver");
    settings::LoadAllSettings();
    for (const settings::SettingKey& key : settings::SettingKeys()) {
        if (!key.saved)
            continue;
        std::visit([&](auto field) { EXPECT_EQ(SaverSetting.*field, before.*field) << key.name; },
                   key.field);
    }
}

TEST_F(ReadSettingsTest, SaveOnAFileOver16MiBKeepsEveryLineAndEveryValueWhole) {
    // 20 MB of pictures and captions, and a title of 100,000 characters: OK changes the keys
    // it saves and leaves every other byte as it was.
    const std::string title(100000, 't');
    std::string captions = "[captions]\r\n";
    // Each caption line is about 170 bytes, and lines are added until the section reaches
    // 20,000,000 bytes.
    while (captions.size() < 20'000'000)
        captions += "IMG_" + std::to_string(captions.size()) + ".jpg=" + std::string(150, 'c') + "\r\n";
    load("[Set]\r\nScrName=" + title + "\r\nImageInterval=5\r\n\r\n" + captions);
    EXPECT_EQ(SaverSetting.ScrName, title);
    EXPECT_EQ(SaverSetting.ImageInterval, 5);
    SaverSetting.ImageInterval = 12;
    ASSERT_TRUE(settings::SaveSettings());

    const std::string saved = readSettings();
    // The 100,000-character title must come back whole, with ImageSize added right after the
    // changed ImageInterval.
    EXPECT_EQ(saved.rfind("[Set]\r\nScrName=" + title + "\r\nImageInterval=12\r\nImageSize=0\r\n", 0),
              0u);
    EXPECT_NE(saved.find("\r\n\r\n" + captions + "\r\n[Caption]\r\nForceHide=0\r\n"),
              std::string::npos);
}

TEST_F(ReadSettingsTest, SaveIntoAnUnreadableFileWritesNothing) {
    // A folder takes the settings file's name, so the file cannot be read. Afterwards the tree
    // must hold only these two entries, with no new or temporary file beside them.
    temp.makeFolder("saver/My Saver.002");
    settings::LoadAllSettings();
    SaverSetting.ImageInterval = 99;
    settings::SaveSettings();
    EXPECT_EQ(temp.tree(), (std::vector<std::string>{"saver", "saver/My Saver.002"}));
}

}  // namespace
