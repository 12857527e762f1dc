/*
 * Tests how the list sections of the settings file become the saver's media lists: each test
 * writes a section, loads all settings and compares one list. A picture folder expands to its
 * JPEG, GIF and BMP files, sorted without case and skipping files already listed. An entry whose
 * file is gone is looked for by name beside the saver and then in the data folder's sample folder.
 * Relative entries resolve below the saver's folder with '\' read as '/', "**" in a key stands for
 * '=', and a flag of 0 disables an entry. Music and video folders stay folders, and a web folder
 * yields the addresses in its .url shortcuts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings/folders.h"
#include "settings/media_lists.h"
#include "settings/saver_fixture.h"
#include "settings/saver_setting.h"
#include "settings/settings_file.h"

namespace {

using settings::SaverSetting;
using settings::StringList;

// A saver with a data folder from the registry and a picture folder "pics" holding b.JPG,
// a.jpg, c.gif, d.bmp, pictures of other types, and two subfolders.
class MediaListsTest : public settings_test::SaverTest {
protected:
    // The data folder comes from the saver's own registry key, so the sample folder for moved
    // files lies under temp/data.
    void SetUp() override {
        SaverTest::SetUp();
        data = temp.makeFolder("data") + "/";
        writeMachineRegistry("REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Vantuware\\My Saver]\n@=\"" +
                             temp / "data" + "\"\n");
        pics = temp / "pics/";
        // Of these six files only four have a type a picture folder yields. The folder named g.jpg
        // and the subfolder old are not listed either.
        for (const char* name : {"b.JPG", "a.jpg", "c.gif", "d.bmp", "e.png", "f.jpeg"}) {
            temp.write(std::string("pics/") + name, "");
        }
        temp.write("pics/old/x.jpg", "");
        // A file name holding '=', which a key can name only by writing "**".
        temp.write("odd/a=b.jpg", "");
        temp.makeFolder("pics/g.jpg");
    }

    // Loads a settings file whose section `section` holds `lines`, and returns the list.
    const StringList& load(const std::string& section, const std::vector<std::string>& lines) {
        std::string text = "[" + section + "]\n";
        for (const std::string& line : lines)
            text += line + "\n";
        writeSettings(text);
        // load() also checks the data folder every time, since looking up moved files depends on
        // it.
        settings::LoadAllSettings();
        EXPECT_EQ(settings::DataFolder, data);
        // Any other section, Flash included, returns the picture list.
        if (section == "Music")
            return SaverSetting.Music;
        if (section == "Web")
            return SaverSetting.Web;
        if (section == "Video")
            return SaverSetting.Video;
        return SaverSetting.Pictures;
    }

    std::string data;
    std::string pics;
};

TEST_F(MediaListsTest, AFolderYieldsItsJpegGifAndBmpFilesSortedWithoutCase) {
    // Sorting without case puts a.jpg before b.JPG. e.png, f.jpeg, the folder g.jpg and the
    // contents of old/ are left out.
    const StringList expected{pics + "a.jpg", pics + "b.JPG", pics + "c.gif", pics + "d.bmp"};
    EXPECT_EQ(load("Pictures", {pics + "=1"}), expected);
    // Written the Windows way, with a final backslash.
    const std::string windowsStyle = temp / "pics\\";
    EXPECT_EQ(load("Pictures", {windowsStyle + "=1"}), expected);
}

TEST_F(MediaListsTest, FolderSkipsFilesListedBeforeButNotAfter) {
    EXPECT_EQ(load("Pictures", {pics + "b.JPG", pics, pics + "b.JPG", pics}),
              (StringList{pics + "b.JPG", pics + "a.jpg", pics + "c.gif", pics + "d.bmp",
                          pics + "b.JPG"}));
}

// With only the sample copy present, the old Windows path resolves there. Once saver/x.jpg exists,
// an absolute Windows path, a missing Unix path and a bare name all resolve beside the saver. A
// missing name, and a folder entry ending in "sample\", give nothing.
TEST_F(MediaListsTest, AMovedFileIsFoundBesideTheSaverThenInSample) {
    temp.write("data/sample/x.jpg", "");
    EXPECT_EQ(load("Pictures", {"D:\\old\\x.jpg=1"}), StringList{data + "sample/x.jpg"});

    temp.write("saver/x.jpg", "");
    setProgramName("My Saver");
    EXPECT_EQ(load("Pictures", {"D:\\old\\x.jpg=1", "/gone/x.jpg=1", "x.jpg=1"}),
              StringList(3, temp / "saver/x.jpg"));

    setProgramName("My Saver");
    EXPECT_TRUE(load("Pictures", {"D:\\old\\missing.jpg=1", "D:\\old\\sample\\=1"}).empty());
}

// A missing 2024/02/x.jpg still falls back to the x.jpg at the top of the saver's folder by its
// file name.
TEST_F(MediaListsTest, ARelativeEntryNamesAFileBelowTheSaversFolder) {
    // As a saver made of a folder tree lists its subfolders' pictures; a file of the same name
    // at the top does not stand in for it, and the folder's name alone is no file.
    temp.write("saver/2024/01/x.jpg", "");
    temp.write("saver/x.jpg", "");
    temp.write("saver/2024/b=c.jpg", "");
    EXPECT_EQ(load("Pictures", {"2024/01/x.jpg=1", "2024\\01\\x.jpg=1", "2024/b**c.jpg=1",
                                "2024/02/x.jpg=1", "2024/01=1"}),
              (StringList{temp / "saver/2024/01/x.jpg", temp / "saver/2024/01/x.jpg",
                          temp / "saver/2024/b=c.jpg", temp / "saver/x.jpg"}));
}

TEST_F(MediaListsTest, EntriesAreResolvedAndFilteredByTheirForm) {
    temp.write("saver/single.jpg", "");
    // A flag of 0 disables an entry, checked against the key as stored with "**". Any other flag,
    // or none at all, enables it. A "(Resource) " entry is kept only when its path names an
    // existing file; the bare single.jpg is dropped even though the saver's folder holds it. Web
    // lists drop resource entries, and "**" alone names nothing.
    const struct {
        const char* name;
        std::string section;
        std::string line;
        StringList expected;
    } cases[] = {
        {"** stands for =", "Pictures", temp / "odd/a**b.jpg=1", {temp / "odd/a=b.jpg"}},
        {"disabled entry", "Pictures", pics + "a.jpg=0", {}},
        {"disabled, read with the key as stored", "Pictures", temp / "odd/a**b.jpg=0", {}},
        {"non-numeric flag is enabled", "Pictures", pics + "a.jpg=yes", {pics + "a.jpg"}},
        {"no flag is enabled", "Pictures", pics + "a.jpg", {pics + "a.jpg"}},
        {"folder without final separator", "Pictures", temp / "pics=1", {}},
        {"missing folder", "Pictures", temp / "nothing/=1", {}},
        {"url unchanged", "Pictures", "http://example.com/x.jpg=1", {"http://example.com/x.jpg"}},
        {"resource picture stays",
         "Pictures",
         "(Resource) " + pics + "a.jpg=1",
         {"(Resource) " + pics + "a.jpg"}},
        {"resource without its file", "Pictures", "(Resource) single.jpg=1", {}},
        {"music folder stays a folder", "Music", pics + "=1", {pics}},
        {"video folder stays a folder", "Video", temp / "pics\\=1", {pics}},
        {"web resource dropped", "Web", "(Resource) " + pics + "a.jpg=1", {}},
        {"web url", "Web", "https://example.com/=1", {"https://example.com/"}},
        {"web file", "Web", pics + "a.jpg=1", {pics + "a.jpg"}},
        {"empty entry", "Pictures", "**=1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setProgramName("My Saver");
        EXPECT_EQ(load(c.section, {c.line}), c.expected);
    }
}

// Relative entries written on Windows name subfolders with '\'; they resolve as '/' would.
TEST_F(MediaListsTest, RelativeEntriesTurnBackslashesIntoSlashes) {
    // The temp folder is made current so these relative folder entries resolve there, and the
    // results keep their relative form. The old current folder is restored afterwards.
    const std::string saved = std::filesystem::current_path();
    std::filesystem::current_path(temp.path());
    EXPECT_EQ(load("Pictures", {"pics\\old\\=1"}), StringList{"pics/old/x.jpg"});
    // A resource entry keeps its prefix while its backslashes become slashes.
    EXPECT_EQ(load("Music", {"pics\\old\\x.jpg=1", "(Resource) pics\\a.jpg=1"}),
              (StringList{"pics/old/x.jpg", "(Resource) pics/a.jpg"}));
    std::filesystem::current_path(saved);
}

TEST_F(MediaListsTest, EveryEntryOfAListBeyondWindowsKeyListLimitIsShown) {
    // A first name long enough that Windows' key list would end inside the next one, then
    // 2,000 real pictures: every picture is in the list, in file order.
    const std::string filler(16383 - pics.size() - 1 - 1, 'z');
    std::vector<std::string> lines{filler + "=1", pics + "a.jpg=1"};
    StringList expected{pics + "a.jpg"};
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "many/IMG_20240101_" + std::to_string(100000 + i) + ".jpg";
        temp.write(name, "");
        lines.push_back(temp / name + "=1");
        expected.push_back(temp / name);
    }
    EXPECT_EQ(load("Pictures", lines), expected);
}

TEST_F(MediaListsTest, AWebFolderYieldsTheAddressesOfItsShortcuts) {
    temp.write("links/one.url", "[InternetShortcut]\r\nURL=http://one.example/\r\n");
    temp.write("links/Two.URL", "[internetshortcut]\nurl=\"http://two.example/\"\n");
    temp.write("links/empty.url", "[InternetShortcut]\nURL=\n");
    temp.write("links/other.txt", "[InternetShortcut]\nURL=http://no.example/\n");
    temp.makeFolder("links/folder.url");
    // A .url file counts whatever the case of its extension, section and key, and the quotes
    // around a URL are dropped. An empty URL, a .txt file and a folder named folder.url give
    // nothing.
    StringList web = load("Web", {temp / "links/=1"});
    std::sort(web.begin(), web.end());  // shortcuts come in the file system's order
    EXPECT_EQ(web, (StringList{"http://one.example/", "http://two.example/"}));
}

// Each section fills its own list, including Flash. Files listed one by one are not filtered by
// type, so a .bmp in Music and a .gif in Flash both stay.
TEST_F(MediaListsTest, ListSectionsFillTheirOwnLists) {
    writeSettings("[Pictures]\n" + pics + "a.jpg\n[Music]\n" + pics + "d.bmp\n[Flash]\n" + pics +
                  "c.gif\n[Video]\n" + pics + "e.png\n[Web]\nhttp://w/\n");
    settings::LoadAllSettings();
    EXPECT_EQ(SaverSetting.Pictures, StringList{pics + "a.jpg"});
    EXPECT_EQ(SaverSetting.Music, StringList{pics + "d.bmp"});
    EXPECT_EQ(SaverSetting.Flash, StringList{pics + "c.gif"});
    EXPECT_EQ(SaverSetting.Video, StringList{pics + "e.png"});
    EXPECT_EQ(SaverSetting.Web, StringList{"http://w/"});
}

}  // namespace
