/*
 * Table tests for the string and file helpers used by the settings code: name without extension,
 * case-folding search, character stripping, mask matching and file listing. Each test loops over
 * its cases and prints the input when a case fails. The listing test builds real files, a folder
 * and symlinks inside a TempFolder, which deletes them afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "settings/saver_fixture.h"
#include "settings/shared_routines.h"

namespace {

// Both '\\' and '/' count as separators, and so does the colon in "C:pic.jpg". The name is cut
// where the extension first appears: "a.scr.scr" gives "a". "x.jpg.JPG" gives "x.jpg", because
// ".JPG" is matched with case.
TEST(SharedRoutines, NameWithoutExtCutsAtTheFirstOccurrenceOfTheExtension) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\a\\b.c\\pic.scr.scr", "pic"},
        {"C:\\a\\readme", "readme"},
        {"C:\\a\\x.JPG", "x"},
        {"a.scr.scr", "a"},
        {"/usr/bin/My Saver", "My Saver"},
        {"/opt/savers/My.Saver", "My"},
        {"/opt/b.c/pic.jpg", "pic"},
        {"C:pic.jpg", "pic"},
        {"x.jpg.JPG", "x.jpg"},
        {"abc.bc", "abc"},
        {"/home/.hidden", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings::NameWithoutExt(c.path), c.name) << c.path;
}

// Positions are 1-based, and 0 means the needle was not found, was empty, or was longer than the
// text. "[A]" in "x[a]" is found at 2, while the two non-ASCII bytes are not treated as equal.
TEST(SharedRoutines, PosNoCaseFoldsOnlyAsciiLetters) {
    const struct {
        const char* needle;
        const char* text;
        int position;
    } cases[] = {
        {"FLASH", "c:\\my flash saver.scr", 7},
        {"http://", "HTTP://example.com", 1},
        {"x", "abc", 0},
        {"", "abc", 0},
        {"abcd", "abc", 0},
        {"\xC4", "\xE4", 0},
        {"[A]", "x[a]", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings::PosNoCase(c.needle, c.text), c.position)
            << c.needle << " in " << c.text;
    }
}

// The match is case-sensitive, so removing "a" leaves "Abc" as it is.
TEST(SharedRoutines, StripCharsRemovesEveryCharacterOfTheSet) {
    const struct {
        const char* text;
        const char* set;
        const char* result;
    } cases[] = {
        {"[a]b[.jpg", "[]", "ab.jpg"},
        {"Abc", "a", "Abc"},
        {"", "[]", ""},
        {"abc", "", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings::StripChars(c.text, c.set), c.result) << c.text;
}

// '*' matches any run of characters and '?' matches exactly one; the whole name must match,
// ignoring case.
TEST(SharedRoutines, MasksMatchWithoutRegardToCase) {
    const struct {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"a.jpg", "*.jpg", true},      {"b.JPG", "*.jpg", true}, {"c.jpeg", "*.jpg", false},
        {"d.jpg.bak", "*.jpg", false}, {".jpg", "*.jpg", true},  {"x.jpgx", "*.jpg", false},
        {"Site.URL", "*.url", true},   {"a.b", "?.?", true},     {"ab.b", "?.?", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings::MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
    }
}

TEST(SharedRoutines, ListFilesTakesFilesOnlyAndEmptiesTheTarget) {
    settings_test::TempFolder temp;
    temp.write("pics/a.jpg", "");
    temp.write("pics/B.JPG", "");
    temp.write("pics/.hidden.jpg", "");
    temp.write("pics/c.gif", "");
    temp.makeFolder("pics/folder.jpg");
    // A symlink to an existing file is listed; a dangling one is not, and neither is the folder
    // named like a picture.
    ASSERT_EQ(::symlink("a.jpg", (temp / "pics/link.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("gone.jpg", (temp / "pics/dangling.jpg").c_str()), 0);

    // The "stale" entry must be gone afterwards, which shows that ListFiles clears its target
    // before filling it.
    settings::StringList names{"stale"};
    settings::ListFiles(temp / "pics", "*.jpg", names);  // no final separator
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (settings::StringList{".hidden.jpg", "B.JPG", "a.jpg", "link.jpg"}));

    // A folder that does not exist gives an empty list, even though the list held names before the
    // call.
    settings::ListFiles(temp / "nothing/", "*.jpg", names);
    EXPECT_TRUE(names.empty());
}

}  // namespace
