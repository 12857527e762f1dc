/*
 * Tests ProfileFile, the reader and writer of INI-style settings files. Reads follow the
 * private-profile rules for blanks, comments, quotes, case and duplicates, yet return long values
 * and key lists whole. Writes are held in memory until flush() and change only the lines they
 * touch. They keep line endings, a byte-order mark and unknown bytes. They write through a link,
 * keep its target's permissions, and leave no extra file behind when flush fails. A file over
 * kMaxFileBytes is neither read nor written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "settings/profile_file.h"
#include "settings/saver_fixture.h"

namespace {

using namespace std::string_literals;
using settings::ProfileFile;
using settings_test::TempFolder;

// A value of nullopt means the key must be absent.
struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::optional<std::string> value;
};

TEST(ProfileFileRead, FollowsThePrivateProfileRules) {
    // CR and Ctrl-Z count as blanks, and a section name runs to its last ']'. A ';' starts a
    // comment only as the first non-blank, so neither ";k" nor "k" can be found in those lines,
    // while '#' is an ordinary character. Quotes come off only when a matching pair wraps the
    // value. A repeated section header does not extend the first section, so "only" under the
    // second [set] is never found.
    const ReadCase cases[] = {
        {"crlf lines", "[Set]\r\nA=1\r\nB=2\r\n", "Set", "B", "2"},
        {"blanks around everything", "  [Set]  \n \t Key  =   value \t \n", "Set", "Key", "value"},
        {"ctrl-z and cr are blanks", "[Set]\x1A\r\nKey=value\x1A\r\n", "Set", "Key", "value"},
        {"section runs to the last ]", "[a]b]\nk=v\n", "a]b", "k", "v"},
        {"text after the last ] ignored", "[Set] old\nk=v\n", "Set", "k", "v"},
        {"[ without ] is a key line", "[Set]\n[Caption\nk=v\n", "Set", "k", "v"},
        {"semicolon comment", "[Set]\n;k=v\n", "Set", ";k", std::nullopt},
        {"indented semicolon comment", "[Set]\n   ;k=v\n", "Set", "k", std::nullopt},
        {"hash is no comment", "[Set]\n#k=v\n", "Set", "#k", "v"},
        {"no inline comments", "[Set]\nk=v ; note\n", "Set", "k", "v ; note"},
        {"names without case", "[SET]\nUSEEFFECTS=1,\n", "set", "useEffects", "1,"},
        {"first duplicate key wins", "[Set]\nk=first\nK=second\n", "Set", "k", "first"},
        {"first duplicate section wins", "[Set]\nk=1\n[set]\nk=2\nonly=3\n", "Set", "only",
         std::nullopt},
        {"value after the first =", "[Set]\nk = a=b\n", "Set", "k", "a=b"},
        {"double quotes dropped", "[Set]\nk=\"quoted text\"\n", "Set", "k", "quoted text"},
        {"single quotes dropped", "[Set]\nk='x'\n", "Set", "k", "x"},
        {"mixed quotes kept", "[Set]\nk=\"x'\n", "Set", "k", "\"x'"},
        {"a lone quote kept", "[Set]\nk=\"\n", "Set", "k", "\""},
        {"inner blanks of quotes kept", "[Set]\nk=\" a \"\n", "Set", "k", " a "},
        {"line without = is an empty key", "[Set]\nbare\n", "Set", "bare", ""},
        {"empty value", "[Set]\nk =\n", "Set", "k", ""},
        {"keys before any section belong to none", "k=v\n[Set]\n", "Set", "k", std::nullopt},
        {"last line without newline", "[Set]\nk=v", "Set", "k", "v"},
        {"utf-8 byte-order mark skipped", "\xEF\xBB\xBF[Set]\nk=v\n", "Set", "k", "v"},
        {"missing section", "[Set]\nk=v\n", "Caption", "k", std::nullopt},
    };
    TempFolder temp;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is written to its own file, named after the case.
        const ProfileFile file(temp.write(std::string(c.name) + ".ini", c.file));
        EXPECT_EQ(file.readValue(c.section, c.key), c.value);
    }
}

TEST(ProfileFileRead, ValuesComeBackWholeAndSurviveARewrite) {
    // Windows would cut these at 2,047 characters; the user's text is kept whole.
    TempFolder temp;
    const std::string longValue(100000, 'v');
    // One value is 100,000 bytes and a quoted one is 2,050. After a new key is added, both lines
    // come back byte for byte, quotes included.
    ProfileFile file(temp.write(
        "long.ini", "[Set]\nplain=" + longValue + "\nquoted=\"" + std::string(2050, 'q') + "\"\n"));
    EXPECT_EQ(file.readString("Set", "plain", ""), longValue);
    EXPECT_EQ(file.readString("Set", "quoted", ""), std::string(2050, 'q'));
    ASSERT_TRUE(file.writeString("Set", "other", "1"));
    ASSERT_TRUE(file.flush());
    EXPECT_EQ(temp.read("long.ini"), "[Set]\nplain=" + longValue + "\nquoted=\"" +
                                         std::string(2050, 'q') + "\"\nother=1\n");
}

TEST(ProfileFileRead, ListsKeysInFileOrderWithoutCommentsOrBlanks) {
    TempFolder temp;
    const ProfileFile file(temp.write(
        "keys.ini", "[Pictures]\nb.jpg=1\n; comment\n\nA.jpg\na.jpg=0\n=nameless\n[Music]\nm=1\n"));
    // The comment line, the blank line and the nameless "=nameless" line are left out, while A.jpg
    // and a.jpg are both listed. The section name matches without case.
    EXPECT_EQ(file.readSectionKeys("pictures"),
              (std::vector<std::string>{"b.jpg", "A.jpg", "a.jpg"}));
    EXPECT_TRUE(file.readSectionKeys("Video").empty());
}

TEST(ProfileFileRead, ListsEveryKeyAndCountsWhatWindowsWouldList) {
    // 50,000 names of 100 bytes, far beyond the 16,384 bytes of Windows' key list: every one
    // comes back, in order, and resolves to its own value. Windows would list 162 of them
    // whole (101 bytes each with the zero byte, within 16,383).
    TempFolder temp;
    std::string text = "[Pictures]\n";
    std::vector<std::string> names;
    // Name i is its number, '_' and then 'n' up to 100 bytes. Its value is i % 2, so 49998 reads
    // false and 49999 reads true.
    for (int i = 0; i < 50000; ++i) {
        std::string name = std::to_string(i) + "_";
        name += std::string(100 - name.size(), 'n');
        names.push_back(name);
        text += name + "=" + std::to_string(i % 2) + "\n";
    }
    const ProfileFile file(temp.write("many.ini", text));
    const std::vector<std::string> keys = file.readSectionKeys("Pictures");
    EXPECT_EQ(keys, names);
    EXPECT_FALSE(file.readBool("Pictures", names[49998], true));
    EXPECT_TRUE(file.readBool("pictures", names[49999], false));
    // 16,383 / 101 is 162.2, so 162 names fit whole; two short names both fit.
    EXPECT_EQ(ProfileFile::WindowsKeyListCount(keys), 162u);
    EXPECT_EQ(ProfileFile::WindowsKeyListCount({"a", "b"}), 2u);
}

TEST(ProfileFileWrite, ManyNewKeysGoInOrderAndTheFileIsWrittenOnce) {
    // New keys into a section at the top of a large file and into a new section: each lands
    // after the last key of its section, and nothing reaches the disk before flush().
    TempFolder temp;
    std::string text = "[Set]\r\nA=1\r\n\r\n[Pictures]\r\n";
    for (int i = 0; i < 20000; ++i)
        text += "p" + std::to_string(i) + ".jpg=1\r\n";
    const std::string path = temp.write("big.ini", text);
    ProfileFile file(path);
    std::string setKeys, musicKeys;
    for (int i = 0; i < 3000; ++i) {
        // Integer writes go to the existing Set section and string writes to Music, which does not
        // exist yet.
        ASSERT_TRUE(file.writeInteger("Set", "K" + std::to_string(i), i));
        ASSERT_TRUE(file.writeString("Music", "m" + std::to_string(i) + ".mp3", "1"));
        setKeys += "K" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
        musicKeys += "m" + std::to_string(i) + ".mp3=1\r\n";
    }
    // "set" and "a" find the existing "A=1". Only its value changes, and the key keeps its case
    // "A".
    ASSERT_TRUE(file.writeString("set", "a", "updated"));
    EXPECT_EQ(temp.read("big.ini"), text);
    ASSERT_TRUE(file.flush());
    std::string expected = text;
    // All new Set keys follow A=updated and come before the blank line. Music is added after a
    // blank line, with the file's CRLF endings.
    expected.replace(0, std::string("[Set]\r\nA=1\r\n").size(),
                     "[Set]\r\nA=updated\r\n" + setKeys);
    expected += "\r\n[Music]\r\n" + musicKeys;
    EXPECT_EQ(temp.read("big.ini"), expected);
    // The lower-case k2999 reads K2999, and a fresh object reads all 3,000 new keys back from
    // disk.
    EXPECT_EQ(file.readString("Set", "k2999", ""), "2999");
    EXPECT_EQ(ProfileFile(path).readSectionKeys("Music").size(), 3000u);
}

TEST(ProfileFileRead, AFileOverTheLimitIsTooLargeAndNeverWritten) {
    TempFolder temp;
    const std::string path = temp.write("huge.ini", "[Set]\nA=1\n");
    // truncate() grows the file to one byte over the limit.
    ASSERT_EQ(::truncate(path.c_str(), ProfileFile::kMaxFileBytes + 1), 0);
    ProfileFile file(path);
    EXPECT_EQ(file.fileState(), ProfileFile::FileState::TooLarge);
    EXPECT_EQ(file.fileSize(), ProfileFile::kMaxFileBytes + 1);
    // A file that is too large yields no values and takes no writes, and its size stays as it was.
    // A file that does not exist reports Missing instead.
    EXPECT_FALSE(file.valueExists("Set", "A"));
    EXPECT_FALSE(file.writeString("Set", "A", "2"));
    EXPECT_EQ(std::filesystem::file_size(path), std::uintmax_t(ProfileFile::kMaxFileBytes + 1));
    EXPECT_EQ(ProfileFile(temp / "none.ini").fileState(), ProfileFile::FileState::Missing);
}

struct WriteCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST(ProfileFileWrite, KeepsEverythingItDoesNotTouch) {
    // An update keeps everything before the value but drops the blanks after the old one. A new
    // key goes right after the last key of its section, before any blank line or comment there. A
    // new section is preceded by a blank line, except in an empty file. A new line takes CRLF in a
    // CRLF file, and a missing final newline is added before a new key but not after an updated
    // last line.
    const WriteCase cases[] = {
        {"update keeps the text before the value", "; head\n[Set]\n  A = 1  \nx=y\n", "Set", "a",
         "5", "; head\n[Set]\n  A = 5\nx=y\n"},
        {"new key after the last key of its section", "[Set]\nx=1\n\n; about caption\n[Caption]\n",
         "Set", "New", "7", "[Set]\nx=1\nNew=7\n\n; about caption\n[Caption]\n"},
        {"new key in an empty section", "[Set]\n[Caption]\nX=1\n", "Set", "k", "v",
         "[Set]\nk=v\n[Caption]\nX=1\n"},
        {"new section at the end", "[Set]\nx=1\n", "Other", "k", "v",
         "[Set]\nx=1\n\n[Other]\nk=v\n"},
        {"new section into an empty file", "", "Set", "k", "v", "[Set]\nk=v\n"},
        {"crlf stays crlf", "[Set]\r\nx=1\r\n", "Set", "k", "v", "[Set]\r\nx=1\r\nk=v\r\n"},
        {"lines keep their own endings", "[Set]\r\nx=1\ny=2\r\n", "Set", "x", "3",
         "[Set]\r\nx=3\ny=2\r\n"},
        {"missing final newline", "[Set]\nx=1", "Set", "k", "v", "[Set]\nx=1\nk=v\n"},
        {"update of the last line keeps it unterminated", "[Set]\nx=1", "Set", "x", "2",
         "[Set]\nx=2"},
        {"first duplicate key updated", "[Set]\nk=1\nK=2\n", "Set", "K", "9", "[Set]\nk=9\nK=2\n"},
        {"new key goes to the first of duplicate sections", "[Set]\na=1\n[SET]\nb=2\n", "set", "c",
         "3", "[Set]\na=1\nc=3\n[SET]\nb=2\n"},
        {"key without = gets one", "[Set]\nbare\n", "Set", "bare", "1", "[Set]\nbare=1\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[Set]\nx=1\n", "Set", "x", "2",
         "\xEF\xBB\xBF[Set]\nx=2\n"},
        {"binary bytes kept", "\0\xff[x\n[Set]\n"s, "Set", "k", "v", "\0\xff[x\n[Set]\nk=v\n"s},
    };
    TempFolder temp;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp.write(std::string(c.name) + ".ini", c.before);
        ProfileFile file(path);
        ASSERT_TRUE(file.writeString(c.section, c.key, c.value));
        // Nothing reaches the disk until flush(), and afterwards the object reads back its own
        // write.
        EXPECT_EQ(temp.read(std::string(c.name) + ".ini"), c.before) << "written before flush";
        ASSERT_TRUE(file.flush());
        EXPECT_EQ(temp.read(std::string(c.name) + ".ini"), c.after);
        EXPECT_EQ(file.readValue(c.section, c.key), c.value);
    }
}

TEST(ProfileFileWrite, RefusesWhatWouldBreakTheLineStructure) {
    TempFolder temp;
    const std::string path = temp.write("set.ini", "[Set]\nx=1\n");
    ProfileFile file(path);
    // The writes refused are a value holding a newline, keys holding '=', empty or starting with
    // ';', and a section name holding CR. None of them leaves anything to write, so flush succeeds
    // and the file stays as it was.
    EXPECT_FALSE(file.writeString("Set", "x", "1\n[Pictures]\nevil=1"));
    EXPECT_FALSE(file.writeString("Set", "a=b", "1"));
    EXPECT_FALSE(file.writeString("Set", "", "1"));
    EXPECT_FALSE(file.writeString("Set", ";k", "1"));
    EXPECT_FALSE(file.writeString("Se\rt", "k", "1"));
    EXPECT_TRUE(file.flush());
    EXPECT_EQ(temp.read("set.ini"), "[Set]\nx=1\n");
}

TEST(ProfileFileWrite, CreatesAMissingFileWithLfEndings) {
    TempFolder temp;
    ProfileFile file(temp / "new.ini");
    EXPECT_EQ(file.readValue("Set", "k"), std::nullopt);
    // A missing file is created with LF endings. Integers are written in decimal with their sign,
    // and true is written as 1.
    ASSERT_TRUE(file.writeInteger("Set", "k", -5));
    ASSERT_TRUE(file.writeBool("Set", "b", true));
    ASSERT_TRUE(file.flush());
    EXPECT_EQ(temp.read("new.ini"), "[Set]\nk=-5\nb=1\n");
}

TEST(ProfileFileWrite, AFailedReplaceLeavesNothingBehind) {
    TempFolder temp;
    ProfileFile file(temp / "taken.ini");
    ASSERT_TRUE(file.writeString("Set", "k", "v"));
    // flush fails when a folder has taken the file's name, and when the parent folder does not
    // exist. The tree afterwards shows that neither failure leaves a file behind.
    temp.makeFolder("taken.ini/inside");  // the file's place is taken before the flush
    EXPECT_FALSE(file.flush());

    ProfileFile noFolder(temp / "missing/x.ini");
    ASSERT_TRUE(noFolder.writeString("Set", "k", "v"));
    EXPECT_FALSE(noFolder.flush());
    EXPECT_EQ(temp.tree(), (std::vector<std::string>{"taken.ini", "taken.ini/inside"}));
}

TEST(ProfileFileWrite, WritesThroughALinkAndKeepsPermissions) {
    TempFolder temp;
    const std::string target = temp.write("real.ini", "[Set]\nx=1\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // Writing through the link changes the target's content. The link stays a link, the target
    // keeps mode 0640, and no extra file appears.
    ASSERT_EQ(::symlink("real.ini", (temp / "link.ini").c_str()), 0);
    ProfileFile file(temp / "link.ini");
    ASSERT_TRUE(file.writeString("Set", "x", "2"));
    ASSERT_TRUE(file.flush());
    EXPECT_EQ(temp.read("real.ini"), "[Set]\nx=2\n");
    struct stat st {};
    ASSERT_EQ(::lstat((temp / "link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(temp.tree(), (std::vector<std::string>{"link.ini", "real.ini"}));
}

TEST(ProfileFileRead, SeesChangesMadeOnDisk) {
    TempFolder temp;
    ProfileFile file(temp.write("live.ini", "[captions]\na.jpg=old\n"));
    EXPECT_EQ(file.readString("captions", "a.jpg", ""), "old");
    // The same object sees content rewritten on disk without being reopened.
    temp.write("live.ini", "[captions]\na.jpg=a new caption\n");
    EXPECT_EQ(file.readString("captions", "a.jpg", ""), "a new caption");
}

}  // namespace
