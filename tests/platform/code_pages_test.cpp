/*
 * Tests conversions between legacy code pages, UTF-16 and UTF-8, and the lookup of code pages by
 * name. Each test runs a table of inputs, and PrintToString shows raw bytes in any failure
 * message. Most expected bytes are written out by hand. The round-trip and UTF-16LE tests instead
 * compare against what iconv produces through the iconv_text helper, so both directions must agree
 * with iconv exactly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/code_pages.h"
#include "support/iconv_text.h"

namespace platform {
namespace {

using namespace std::string_literals;

TEST(CodePages, Utf8IsWellFormedOnlyInShortestForms) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},          // é
        {"\xE4\xB8\xAD", true},      // 中
        {"\xF0\x9F\x98\x80", true},  // U+1F600
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"\0"s, true},
        {"\xC3", false},                  // cut short
        {"\xC3(", false},                 // no continuation
        {"\x80", false},                  // lone continuation
        {"\xC0\xAF", false},              // overlong '/'
        {"\xE0\x80\xAF", false},          // overlong '/'
        {"\xED\xA0\x80", false},          // surrogate D800
        {"\xF4\x90\x80\x80", false},      // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},  // five-byte form
        {"caf\xE9", false},               // Windows-1252
    };
    // The empty string and an embedded NUL both count as valid, and only shortest forms up to
    // U+10FFFF pass.
    for (const auto& c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(CodePages, GbkDecodesCompleteSequencesOnly) {
    const struct {
        std::string bytes;
        // nullopt marks input that must fail to decode; an empty input is different, because it
        // decodes to empty text.
        std::optional<std::string> text;
    } cases[] = {
        {"\xC4\xE3\xBA\xC3, world", "\xE4\xBD\xA0\xE5\xA5\xBD, world"},  // 你好 (GB2312)
        {"\x81\x40", "\xE4\xB8\x82"},                                    // 丂 (GBK only)
        {"ascii", "ascii"},
        {"", ""},
        {"\xC4", std::nullopt},    // a lead byte at the end
        {"\xC4 x", std::nullopt},  // a lead byte before a blank
        {"\xFF\xFF", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gbkToUtf8(c.bytes), c.text) << testing::PrintToString(c.bytes);
    // Long input needs more room than the first guess.
    std::string many;
    // Each "\xC4\xE3" pair is 2 GBK bytes that become one 3-byte UTF-8 character. So 5000 pairs,
    // or 10000 input bytes, must produce 15000 output bytes, which is 1.5 times the input.
    for (int i = 0; i < 5000; ++i)
        many += "\xC4\xE3";
    const std::optional<std::string> text = gbkToUtf8(many);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 15000u);
}

TEST(CodePages, Windows1252HasACharacterForEveryByte) {
    EXPECT_EQ(cp1252ToUtf8("caf\xE9 \x80 \x93q\x94"),
              "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D");
    // The undefined bytes become the C1 controls of the same value.
    EXPECT_EQ(cp1252ToUtf8("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    std::string all;
    // This covers every byte value from 1 to 255, including the undefined ones, and each must
    // yield well-formed UTF-8.
    for (int b = 1; b < 256; ++b)
        all += char(b);
    EXPECT_TRUE(isValidUtf8(cp1252ToUtf8(all)));
}

TEST(CodePages, Utf16NeedsPairedSurrogatesAndWholeUnits) {
    const struct {
        std::string bytes;
        bool bigEndian;
        // nullopt covers a lone high surrogate, a lone low surrogate, a high surrogate followed by
        // a non-surrogate, and an odd number of bytes.
        std::optional<std::string> text;
    } cases[] = {
        {"H\0i\0"s, false, "Hi"},
        {"\0H\0i"s, true, "Hi"},
        {"\x3D\xD8\x00\xDE"s, false, "\xF0\x9F\x98\x80"},  // U+1F600
        {"\x3D\xD8"s, false, std::nullopt},
        {"\x00\xDE"s, false, std::nullopt},
        {"\x3D\xD8H\0"s, false, std::nullopt},
        {"H"s, false, std::nullopt},
    };
    // bigEndian picks the byte order of each 16-bit unit: "H\0" is 'H' in little-endian and "\0H"
    // is 'H' in big-endian.
    for (const auto& c : cases)
        EXPECT_EQ(utf16ToUtf8(c.bytes, c.bigEndian), c.text) << testing::PrintToString(c.bytes);
}

TEST(CodePages, TextMakesTheRoundTripThroughEveryCodePageIconvWrites) {
    const struct {
        const char* charset;
        int codePage;
        const char* text;
    } cases[] = {
        {"CP1252", 1252, "Café crème € „Zitat“ Œuvre"},
        {"CP1251", 1251, "Москва, Санкт-Петербург №1"},
        {"CP932", 932, "東京タワー ｶﾀｶﾅ ①"},
        {"GBK", 936, "北京天安门广场"},
        {"CP1253", 1253, "Αθήνα"},
        {"UTF-8", kUtf8CodePage, "Zürich 東京 🎉"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset);
        // The reference bytes come from iconv for the named charset, while the code under test is
        // addressed by number, with GBK as 936.
        const std::string bytes = iconv_text::converted(c.text, c.charset);
        EXPECT_EQ(codePageToUtf8(bytes, c.codePage), c.text);
        // The reverse direction must give back exactly the iconv bytes, not just bytes that decode
        // to the same text.
        EXPECT_EQ(utf8ToCodePage(c.text, c.codePage), bytes);
    }
    // The 1252 bytes Windows leaves undefined come back as they were.
    EXPECT_EQ(utf8ToCodePage(cp1252ToUtf8("\x81\x8D\x9D\x80"), 1252), "\x81\x8D\x9D\x80");
    // What a code page cannot hold, and bytes that are not valid in it.
    EXPECT_EQ(utf8ToCodePage("東京", 1252), std::nullopt);
    // Only success is checked here; the Shift-JIS bytes for the Cyrillic are not compared.
    EXPECT_EQ(utf8ToCodePage("Москва", 932).has_value(), true);  // Shift-JIS has Cyrillic
    EXPECT_EQ(utf8ToCodePage("🎉", 936), std::nullopt);
    EXPECT_EQ(utf8ToCodePage("caf\xE9", 1251), std::nullopt);  // no UTF-8
    EXPECT_EQ(codePageToUtf8("\x82", 932), std::nullopt);      // a lead byte cut short
    // The UTF-8 code page still rejects ill-formed input instead of passing it through.
    EXPECT_EQ(codePageToUtf8("caf\xE9", kUtf8CodePage), std::nullopt);
    // An unknown code-page number gives nullopt rather than a fallback.
    EXPECT_EQ(codePageToUtf8("x", 12345), std::nullopt);
}

TEST(CodePages, Utf8BecomesUtf16LeAsIconvWritesIt) {
    // U+10FFFF, the highest code point, must come out as a surrogate pair just as iconv writes it.
    for (const char* text : {"", "Hi", "Zürich\r\n", "東京 🎉 \xF4\x8F\xBF\xBF"}) {
        EXPECT_EQ(utf8ToUtf16le(text), iconv_text::converted(text, "UTF-16LE")) << text;
    }
    // Ill-formed UTF-8 gives nullopt rather than replacement characters.
    EXPECT_EQ(utf8ToUtf16le("caf\xE9"), std::nullopt);
}

TEST(CodePages, NamesOfCodePagesAndCharsets) {
    const struct {
        const char* name;
        std::optional<int> codePage;
    } cases[] = {
        {"1251", 1251},        {"cp1251", 1251},      {"Windows-1251", 1251},
        {"CP932", 932},        {"Shift_JIS", 932},    {"GB18030", 936},
        {"gbk", 936},          {"UTF-8", kUtf8CodePage}, {"65001", kUtf8CodePage},
        {"ISO-8859-1", 1252},  {"KOI8-R", 1251},      {"ISO-8859-7", 1253},
        {"EUC-KR", 949},       {"Big5", 950},         {"", std::nullopt},
        {"1234", std::nullopt}, {"klingon", std::nullopt}, {"99999999999", std::nullopt},
    };
    // A name may be a bare number, a cp or Windows- form, or another charset that maps to a close
    // code page, such as ISO-8859-1 to 1252 or KOI8-R to 1251. Unknown numbers, a number too big
    // for int and unknown names give nullopt.
    for (const auto& c : cases) EXPECT_EQ(codePageNamed(c.name), c.codePage) << c.name;
    // A code page's title is its number followed by its script in parentheses, while the UTF-8
    // code page is titled plainly "UTF-8".
    EXPECT_EQ(codePageTitle(1251), "1251 (Cyrillic)");
    EXPECT_EQ(codePageTitle(kUtf8CodePage), "UTF-8");
}

}  // namespace
}  // namespace platform
