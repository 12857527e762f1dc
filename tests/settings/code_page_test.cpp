// Savers written on Windows in their authors' code pages, and in UTF-16, beside pictures whose
// names are UTF-8 on disk. Every file in another encoding is made by the iconv program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/code_pages.h"
#include "settings/folders.h"
#include "settings/media_lists.h"
#include "settings/profile_file.h"
#include "settings/saver_code_page.h"
#include "settings/saver_fixture.h"
#include "settings/saver_setting.h"
#include "settings/settings_file.h"
#include "support/iconv_text.h"

namespace {

using iconv_text::converted;
using settings::SaverSetting;

// The lines of a text, each with its ending.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find('\n', begin);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(begin, next - begin));
        begin = next;
    }
    return lines;
}

// Whether `after` holds every line of `before` but `changed`, unchanged and in order.
::testing::AssertionResult keepsLines(const std::string& before, const std::string& after,
                                      const std::string& changed) {
    const std::vector<std::string> now = linesOf(after);
    std::size_t at = 0;
    for (const std::string& line : linesOf(before)) {
        if (line == changed)
            continue;
        while (at < now.size() && now[at] != line) ++at;
        if (at == now.size())
            return ::testing::AssertionFailure() << "lost or changed: " << line;
        ++at;
    }
    return ::testing::AssertionSuccess();
}

struct CodePageCase {
    const char* charset;  // iconv's name
    int codePage;
    const char* detected;  // what uchardet reads the file as
    const char* picture1;
    const char* picture2;
    const char* title;
    const char* caption;
};

const CodePageCase kCases[] = {
    {"CP1252", 1252, "ISO-8859-1", "Café crème.jpg", "Crème brûlée.jpg", "Économiseur d'écran",
     "Un café à Paris"},
    {"CP1251", 1251, "WINDOWS-1251", "Москва.jpg", "Санкт-Петербург.jpg", "Заставка",
     "Красная площадь"},
    {"CP932", 932, "SHIFT_JIS", "東京.jpg", "大阪.jpg", "スクリーンセーバー", "東京タワー"},
    {"GBK", 936, "GB18030", "北京.jpg", "上海.jpg", "屏幕保护程序", "天安门广场"},
};

class CodePageTest : public settings_test::SaverTest {};

TEST_F(CodePageTest, SaversInAWindowsCodePageFindTheirPicturesAndKeepTheirCodePage) {
    for (const CodePageCase& c : kCases) {
        SCOPED_TRACE(c.charset);
        settings::SettingsFile.reset();
        // The data folder has a name in the saver's script: OK writes it into the file.
        const std::string data = temp.makeFolder(std::string("data ") + c.title) + "/";
        writeMachineRegistry("REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Vantuware\\My Saver]\n@=\"" +
                             data.substr(0, data.size() - 1) + "\"\n");
        temp.write(std::string("saver/") + c.picture1, "");
        temp.write(std::string("saver/") + c.picture2, "");
        const std::string text = std::string("[Set]\r\nScrName=") + c.title +
                                 "\r\nImageInterval=5\r\n[Pictures]\r\n" + c.picture1 +
                                 "=1\r\n" + c.picture2 + "=1\r\n[captions]\r\n" + c.picture1 +
                                 "=" + c.caption + "\r\n";
        const std::string bytes = converted(text, c.charset);
        ASSERT_NE(bytes, text);
        writeSettings(bytes);

        settings::LoadAllSettings();
        EXPECT_EQ(settings::SaverCodePage, c.codePage);
        const settings::CodePageChoice choice = settings::ChooseCodePage(*settings::SettingsFile);
        EXPECT_EQ(choice.codePage, c.codePage);
        EXPECT_EQ(choice.rule,
                  std::string("the file is not valid UTF-8, and uchardet reads its text as ") +
                      c.detected);
        const settings::StringList found{temp / "saver/" + c.picture1,
                                         temp / "saver/" + c.picture2};
        EXPECT_EQ(SaverSetting.Pictures, found);
        EXPECT_EQ(settings::SaverTextToUtf8(SaverSetting.ScrName), c.title);
        const std::optional<std::string> caption =
            settings::ReadPictureValue(*settings::SettingsFile, "captions", c.picture1);
        ASSERT_TRUE(caption);
        EXPECT_EQ(settings::SaverTextToUtf8(*caption), c.caption);
        EXPECT_FALSE(settings::ReadPictureValue(*settings::SettingsFile, "captions", c.picture2));

        // OK writes in the file's code page: iconv reads the whole file back, every line OK
        // does not change is kept byte for byte, and the data folder is in the code page.
        SaverSetting.ImageInterval = 9;
        ASSERT_TRUE(settings::SaveSettings());
        const std::string saved = readSettings();
        const std::string savedText = converted(saved, "UTF-8", c.charset);
        EXPECT_TRUE(keepsLines(bytes, saved, converted("ImageInterval=5\r\n", c.charset)));
        EXPECT_NE(savedText.find("ImageInterval=9\r\n"), std::string::npos);
        EXPECT_NE(savedText.find("Back_Image_Path=" + data + "background/\r\n"),
                  std::string::npos)
            << savedText;
    }
}

TEST_F(CodePageTest, TheSettingNamesTheCodePageAndUtf8AndLatin1BytesHold) {
    temp.write("saver/Москва.jpg", "");
    temp.write("saver/caf\xE9.jpg", "");  // a Latin-1 name on disk, as an old copy left it
    const std::string cyrillic =
        converted("[Set]\r\nCodePage=1251\r\n[Pictures]\r\nМосква.jpg=1\r\n", "CP1251");
    const struct {
        std::string file;
        int codePage;
        const char* rule;
        std::size_t pictures;
    } cases[] = {
        {cyrillic, 1251, "the setting [Set] CodePage=1251 names it", 1},
        {"[Set]\nCodePage=windows-1251\n[Pictures]\nМосква.jpg=1\n", 1251,
         "the setting [Set] CodePage=windows-1251 names it", 1},
        {"[Set]\nCodePage=klingon\n[Pictures]\nМосква.jpg=1\n", platform::kUtf8CodePage,
         "the whole file is valid UTF-8 ([Set] CodePage=klingon names no code page this saver "
         "reads)",
         1},
        {"[Pictures]\ncaf\xE9.jpg=1\n", 0, nullptr, 1},  // whatever uchardet says
        {"[Pictures]\na.jpg=1\n", platform::kUtf8CodePage,
         "the file's text is plain ASCII, which UTF-8 reads as it stands", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        settings::SettingsFile.reset();
        writeSettings(c.file);
        settings::LoadAllSettings();
        if (c.codePage != 0) {
            EXPECT_EQ(settings::SaverCodePage, c.codePage);
        }
        if (c.rule) {
            EXPECT_EQ(settings::ChooseCodePage(*settings::SettingsFile).rule, c.rule);
        }
        EXPECT_EQ(SaverSetting.Pictures.size(), c.pictures);
    }
    // The Latin-1 name resolved by its bytes, as they are.
    settings::SettingsFile.reset();
    writeSettings("[Pictures]\ncaf\xE9.jpg=1\n");
    settings::LoadAllSettings();
    EXPECT_EQ(SaverSetting.Pictures, settings::StringList{temp / "saver/caf\xE9.jpg"});
    // Shown, a name from the disk is UTF-8 when it is, else read in the saver's code page.
    settings::SaverCodePage = 1252;
    EXPECT_EQ(settings::FileNameText("caf\xE9"), "café");
    EXPECT_EQ(settings::FileNameText("東京"), "東京");
}

TEST_F(CodePageTest, AUtf16FileIsReadAndWrittenBackInUtf16WithItsMarkAndLineEnds) {
    temp.write("saver/東京.jpg", "");
    temp.write("saver/Café.jpg", "");
    const std::string text =
        "\xEF\xBB\xBF; Notepad \"Unicode\"\r\n[Set]\r\nScrName=Zürich 東京\r\n"
        "ImageInterval=5\r\nnagText=Auf Wiedersehen 🎉\r\n\r\n[Pictures]\r\n東京.jpg=1\r\n"
        "Café.jpg=1\r\n";
    const std::string bytes = converted(text, "UTF-16LE");  // the mark comes from U+FEFF
    ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    writeSettings(bytes);

    settings::LoadAllSettings();
    EXPECT_EQ(settings::SaverCodePage, platform::kUtf8CodePage);
    EXPECT_EQ(settings::SettingsFile->encoding(), settings::ProfileEncoding::Utf16Le);
    EXPECT_EQ(SaverSetting.ScrName, "Zürich 東京");
    EXPECT_EQ(SaverSetting.ImageInterval, 5);
    EXPECT_EQ(SaverSetting.Pictures,
              (settings::StringList{temp / "saver/東京.jpg", temp / "saver/Café.jpg"}));

    SaverSetting.ImageInterval = 7;
    ASSERT_TRUE(settings::SaveSettings());
    const std::string saved = readSettings();
    ASSERT_EQ(saved.substr(0, 2), "\xFF\xFE");
    ASSERT_EQ(saved.size() % 2, 0u);
    const std::string savedText = converted(saved, "UTF-8", "UTF-16LE");
    EXPECT_TRUE(keepsLines(text, savedText, "ImageInterval=5\r\n"));
    EXPECT_NE(savedText.find("\r\nImageInterval=7\r\n"), std::string::npos);
    EXPECT_NE(savedText.find("\r\nFlashQuality=1\r\n"), std::string::npos);
    for (std::size_t at = savedText.find('\n'); at != std::string::npos;
         at = savedText.find('\n', at + 1)) {
        ASSERT_EQ(savedText[at - 1], '\r') << "a line without its CR at " << at;
    }
    // The bytes of the lines OK left alone are those of the original file.
    EXPECT_EQ(saved.substr(0, 60), bytes.substr(0, 60));
}

TEST(ProfileEncoding, AUtf16FileThatIsNoValidUtf16IsNeverWritten) {
    settings_test::TempFolder temp;
    // A lone high surrogate (no tool writes one; the bytes are as a damaged file has them).
    const std::string damaged = std::string("\xFF\xFE[\0S\0]\0\n\0", 10) + std::string("\x00\xD8", 2) +
                                std::string("=\0" "1\0", 4);
    const std::string path = temp.write("damaged.002", damaged);
    settings::ProfileFile file(path);
    EXPECT_TRUE(file.readSectionKeys("S").empty());
    EXPECT_FALSE(file.writeString("S", "k", "v"));
    EXPECT_TRUE(file.flush());
    EXPECT_EQ(temp.read("damaged.002"), damaged);

    // Text that is no UTF-8 has no place in a UTF-16 file.
    const std::string good = temp.write("good.002", converted("\xEF\xBB\xBF[S]\r\nk=v\r\n",
                                                              "UTF-16LE"));
    settings::ProfileFile utf16(good);
    EXPECT_EQ(utf16.readString("S", "k", ""), "v");
    EXPECT_FALSE(utf16.writeString("S", "k", "caf\xE9"));
    EXPECT_TRUE(utf16.writeString("S", "k", "café"));
    ASSERT_TRUE(utf16.flush());
    EXPECT_EQ(converted(temp.read("good.002"), "UTF-8", "UTF-16LE"), "\xEF\xBB\xBF[S]\r\nk=café\r\n");
}

}  // namespace
