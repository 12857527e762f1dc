/*
 * Checks how readme bytes become UTF-8 for the dialog. DecodeReadme picks one decoding and reports
 * which one in source, trying a UTF-16 mark, UTF-8, the saver's code page when given, GBK and
 * Windows-1252, and gives a notice for binary input. LoadReadme puts file checks before that:
 * Missing for an absent file, and a notice for anything that is not a regular file, is over the
 * size limit or holds binary.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "dialog/readme_text.h"
#include "support/iconv_text.h"
#include "settings/saver_fixture.h"

namespace dialog {
namespace {

using Source = ReadmeText::Source;
using namespace std::string_literals;

// Each case gives bytes, the expected source and the expected UTF-8. Line ends and a trailing DOS
// end-of-file byte pass through unchanged, and a UTF-8 mark is dropped.
TEST(DecodeReadme, Utf8ThenGbkThenWindows1252) {
    const struct {
        const char* name;
        std::string bytes;
        Source source;
        std::string text;
    } cases[] = {
        {"plain ASCII with CRLF", "Hello\r\nWorld\r\n", Source::Utf8, "Hello\r\nWorld\r\n"},
        {"UTF-8",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE4\xBD\xA0\xE5\xA5\xBD",
         Source::Utf8,
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE4\xBD\xA0\xE5\xA5\xBD"},
        {"UTF-8 with its mark", "\xEF\xBB\xBFread me", Source::Utf8, "read me"},
        {"GB2312", "\xD6\xD0\xCE\xC4\xCB\xB5\xC3\xF7\r\n", Source::Gbk,
         "\xE4\xB8\xAD\xE6\x96\x87\xE8\xAF\xB4\xE6\x98\x8E\r\n"},        // 中文说明
        {"GBK beyond GB2312", "\x81\x40", Source::Gbk, "\xE4\xB8\x82"},  // 丂
        {"Windows-1252: a lead byte before a blank is no GBK", "caf\xE9 au lait", Source::Cp1252,
         "caf\xC3\xA9 au lait"},
        {"Windows-1252: a last lone lead byte", "na\xEFve caf\xE9", Source::Cp1252,
         "na\xC3\xAFve caf\xC3\xA9"},
        {"UTF-16 little-endian with its mark", "\xFF\xFEH\0i\0\n\0"s, Source::Utf16, "Hi\n"},
        {"UTF-16 big-endian with its mark", "\xFE\xFF\0H\0\xE9"s, Source::Utf16, "H\xC3\xA9"},
        {"empty", "", Source::Utf8, ""},
        {"DOS end-of-file mark is text", "end\x1A", Source::Utf8, "end\x1A"},
    };
    for (const auto& c : cases) {
        const ReadmeText readme = DecodeReadme(c.bytes);
        EXPECT_EQ(readme.source, c.source) << c.name;
        EXPECT_EQ(readme.utf8, c.text) << c.name;
    }
}

TEST(DecodeReadme, TheSaversCodePageComesBeforeTheGuesses) {
    // Cyrillic in 1251 also decodes as GBK, into Chinese: the saver's code page tells.
    const std::string text = "Заставка: фотографии Москвы.\r\n";
    const std::string bytes = iconv_text::converted(text, "CP1251");
    // With no code page given, these bytes are taken as GBK; with 1251 given, they come back as
    // the original text.
    ASSERT_EQ(DecodeReadme(bytes).source, Source::Gbk);
    EXPECT_EQ(DecodeReadme(bytes, 1251).source, Source::SaverCodePage);
    EXPECT_EQ(DecodeReadme(bytes, 1251).utf8, text);
    // UTF-8 stays UTF-8, and bytes that are not valid in the code page fall through.
    EXPECT_EQ(DecodeReadme(text, 1251).source, Source::Utf8);
    const std::string japanese = iconv_text::converted("説明書\r\n", "CP932");
    EXPECT_EQ(DecodeReadme(japanese, 932).utf8, "説明書\r\n");
    EXPECT_EQ(DecodeReadme("\x82", 932).source, Source::Cp1252);
}

// Every input here must give a notice, and a notice always carries text, so the page is never
// blank for binary input.
TEST(DecodeReadme, BinaryGivesANotice) {
    const std::string cases[] = {
        "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s,
        "text with one \0 byte"s,
        std::string(64, '\x01') + "abc",
        "\xFF\xFEH\0\0\0"s,           // UTF-16 holding a zero character
        "\xFF\xFEH\0i"s,              // UTF-16 of odd length
        "\xFF\xFE\x00\xD8\x41\x00"s,  // unpaired surrogate
    };
    for (const std::string& bytes : cases) {
        const ReadmeText readme = DecodeReadme(bytes);
        EXPECT_EQ(readme.source, Source::Notice) << testing::PrintToString(bytes);
        EXPECT_FALSE(readme.utf8.empty());
    }
}

// Each test gets its own temp folder for the files it loads.
class LoadReadmeTest : public testing::Test {
protected:
    settings_test::TempFolder temp;
};

TEST_F(LoadReadmeTest, ReadsAndDecodesAFile) {
    const ReadmeText readme = LoadReadme(temp.write("readme.txt", "\xD6\xD0\xCE\xC4"));
    EXPECT_EQ(readme.source, Source::Gbk);
    EXPECT_EQ(readme.utf8, "\xE4\xB8\xAD\xE6\x96\x87");
}

TEST_F(LoadReadmeTest, MissingLeavesThePageEmpty) {
    const ReadmeText readme = LoadReadme(temp / "readme.txt");
    EXPECT_EQ(readme.source, Source::Missing);
    EXPECT_EQ(readme.utf8, "");
    // A missing folder counts the same as a missing file.
    EXPECT_EQ(LoadReadme(temp / "no-folder/readme.txt").source, Source::Missing);
}

TEST_F(LoadReadmeTest, WhatIsNoRegularTextFileGivesANoticeAtOnce) {
    const std::string fifo = temp / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string linkToFifo = temp / "link.txt";
    // A link to the pipe gives the same notice as the pipe itself.
    ASSERT_EQ(::symlink(fifo.c_str(), linkToFifo.c_str()), 0);
    temp.makeFolder("folder.txt");
    // One byte over kMaxReadmeBytes.
    const std::string huge = temp.write("huge.txt", std::string(kMaxReadmeBytes + 1, 'a'));
    const std::string binary = temp.write("binary.txt", "MZ\x90\0\x03\0\0\0"s);

    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {fifo, "not a regular file"},
        {linkToFifo, "not a regular file"},
        {temp / "folder.txt", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {huge, "too large"},
        {binary, "plain text"},
    };
    for (const auto& c : cases) {
        const ReadmeText readme = LoadReadme(c.path);
        EXPECT_EQ(readme.source, Source::Notice) << c.path;
        EXPECT_NE(readme.utf8.find(c.says), std::string::npos) << readme.utf8;
    }
}

// The limit is inclusive: a 100-byte file passes with a limit of 100 and gives a notice at 99.
TEST_F(LoadReadmeTest, SizeLimitCountsBytes) {
    const std::string path = temp.write("readme.txt", std::string(100, 'x'));
    EXPECT_EQ(LoadReadme(path, 100).source, Source::Utf8);
    EXPECT_EQ(LoadReadme(path, 99).source, Source::Notice);
}

}  // namespace
}  // namespace dialog
