// imagesaver-make and imagesaver-doctor as people run them: real processes on real folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "raster/canvas.h"
#include "support/picture_writers.h"
#include "support/tool_process.h"

namespace {

namespace fs = std::filesystem;
using tool_process::runTool;
using tool_process::ToolRun;

using tool_process::TempFolder;

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string bmp(int width, int height) {
    raster::Bitmap b(width, height);
    raster::fillRect(b, b.rect(), raster::rgb(200, 40, 40));
    const picture_writers::Bytes bytes = picture_writers::bmpOf(b);
    return std::string(bytes.begin(), bytes.end());
}

// A tiny WAV file: 10 ms of silence.
std::string wav() {
    std::string w = "RIFF";
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) w += char(v >> (8 * i));
    };
    auto put16 = [&](std::uint16_t v) {
        w += char(v);
        w += char(v >> 8);
    };
    put32(36 + 882);
    w += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(44100);
    put32(88200);
    put16(2);
    put16(16);
    w += "data";
    put32(882);
    w += std::string(882, '\0');
    return w;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The doctor looks at the registry stand-ins and fixed folders of its environment: keep them
// inside the test's folder.
std::string isolated(const TempFolder& folder) {
    return "XDG_CONFIG_DIRS=" + (folder.path / "etc").string() +
           " XDG_CONFIG_HOME=" + (folder.path / "home").string() + " QT_QPA_PLATFORM=offscreen";
}

TEST(SaverToolsTest, MakeBuildsASaverOfAFolderThatTheDoctorPasses) {
    TempFolder folder;
    const fs::path pictures = folder.path / "holiday";
    writeFile(pictures / "beach.bmp", bmp(40, 30));
    writeFile(pictures / "Alps.BMP", bmp(30, 40));
    writeFile(pictures / "a=b.bmp", bmp(20, 20));
    writeFile(pictures / "song.wav", wav());
    writeFile(pictures / "notes.txt", "not a picture");
    writeFile(pictures / ";odd.bmp", bmp(10, 10));  // no settings file can hold it as a key

    const ToolRun made = runTool("imagesaver-make", {"Holiday", pictures.string()}, folder.path);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(contains(made.out, "3 pictures, 1 tracks (2 other files left out)")) << made.out;
    EXPECT_TRUE(fs::is_symlink(pictures / "Holiday"));
    EXPECT_EQ(fs::read_symlink(pictures / "Holiday"), fs::path(IMAGESAVER_BIN_DIR) / "imagesaver");
    const std::string settings = tool_process::readAll(pictures / "Holiday.002");
    for (const char* line : {"[Pictures]\na**b.bmp=1\nAlps.BMP=1\nbeach.bmp=1\n",
                             "[Music]\nsong.wav=1\n", "PlayMusic=1", "RandomImage=1"}) {
        EXPECT_TRUE(contains(settings, line)) << line << "\n" << settings;
    }

    const ToolRun report =
        runTool("imagesaver-doctor", {(pictures / "Holiday").string()}, folder.path, isolated(folder));
    EXPECT_EQ(report.exitCode, 0) << report.out << report.err;
    EXPECT_TRUE(contains(report.out, "the saver will show 3 pictures")) << report.out;
    EXPECT_TRUE(contains(report.out, (pictures / "a=b.bmp").string() + ": decodes, 20x20"))
        << report.out;
    EXPECT_TRUE(contains(report.out, "song.wav: the media player (Qt Multimedia); looks like WAV"))
        << report.out;

    // A second saver of the same name needs --force; --copy puts a program of its own there.
    EXPECT_EQ(runTool("imagesaver-make", {"Holiday", pictures.string()}, folder.path).exitCode, 1);
    const ToolRun copied =
        runTool("imagesaver-make", {"--force", "--copy", "Holiday", pictures.string()}, folder.path);
    EXPECT_EQ(copied.exitCode, 0) << copied.err;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(pictures / "Holiday")));
    EXPECT_EQ(::access((pictures / "Holiday").c_str(), X_OK), 0);
}

TEST(SaverToolsTest, MakeRefusesWhatItCannotDo) {
    TempFolder folder;
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"Name", (folder.path / "missing").string()}, "no such folder"},
        {{"a/b", folder.path.string()}, "plain file name"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool("imagesaver-make", c.args, folder.path);
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_TRUE(contains(run.err, c.message)) << run.err;
    }
    EXPECT_EQ(runTool("imagesaver-make", {"only-one"}, folder.path).exitCode, 2);
}

TEST(SaverToolsTest, DoctorExplainsMovedDisabledAndExpandedEntries) {
    TempFolder folder;
    const fs::path saver = folder.path / "saver";
    fs::create_directories(saver);
    fs::create_symlink(fs::path(IMAGESAVER_BIN_DIR) / "imagesaver", saver / "My Saver");
    writeFile(saver / "moved.bmp", bmp(16, 16));
    writeFile(saver / "off.bmp", bmp(16, 16));
    writeFile(saver / "album/one.bmp", bmp(8, 8));
    writeFile(saver / "album/two.bmp", bmp(8, 8));
    writeFile(saver / "broken.bmp", "BM this is no bitmap");
    writeFile(saver / "My Saver.002",
              "[Set]\nImageInterval=5\n[Pictures]\n/old/place/moved.bmp=1\noff.bmp=0\n" +
                  (saver / "album").string() + "/=1\nbroken.bmp=1\nnowhere.bmp=1\n");

    const ToolRun report =
        runTool("imagesaver-doctor", {(saver / "My Saver").string()}, folder.path, isolated(folder));
    EXPECT_EQ(report.exitCode, 0) << report.err;
    const std::string& out = report.out;
    for (const std::string expected : {
             "/old/place/moved.bmp: found as " + (saver / "moved.bmp").string(),
             std::string("off.bmp: disabled"),
             std::string("expanded into 2 entries"),
             std::string("nowhere.bmp: dropped: no such file"),
             (saver / "broken.bmp").string() + ": cannot be shown",
             std::string("[Set] ImageInterval = 5"),
             std::string("(does not exist)"),  // the data folder
             std::string("the saver will show 3 pictures"),
         }) {
        EXPECT_TRUE(contains(out, expected)) << expected << "\n" << out;
    }
}

TEST(SaverToolsTest, DoctorOnASettingsFileThatIsNoSettingsFile) {
    TempFolder folder;
    fs::create_symlink(fs::path(IMAGESAVER_BIN_DIR) / "imagesaver", folder.path / "Odd");
    writeFile(folder.path / "Odd.002", bmp(30, 30));  // a picture renamed
    writeFile(folder.path / "etc/vantuware/system.reg",
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Vantuware\\Odd]\n@=\"" +
                  folder.path.string() + "\"\n");
    const ToolRun report =
        runTool("imagesaver-doctor", {(folder.path / "Odd").string()}, folder.path, isolated(folder));
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_TRUE(contains(report.out, "holds no section of a saver's settings")) << report.out;
    EXPECT_TRUE(contains(report.out, "HKEY_LOCAL_MACHINE\\Software\\Vantuware\\Odd names it"))
        << report.out;
    EXPECT_TRUE(contains(report.out, "the saver will show no picture")) << report.out;
}

}  // namespace
