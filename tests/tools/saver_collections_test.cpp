// Savers of whole photo libraries, made and checked as people do: imagesaver-make and
// imagesaver-doctor as processes on real folder trees and real settings files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "raster/canvas.h"
#include "support/picture_writers.h"
#include "support/tool_process.h"

namespace {

namespace fs = std::filesystem;
using tool_process::runTool;
using tool_process::TempFolder;
using tool_process::ToolRun;
using tool_process::writeFile;

std::string tinyBmp() {
    raster::Bitmap b(2, 2);
    raster::fillRect(b, b.rect(), raster::rgb(10, 120, 200));
    const picture_writers::Bytes bytes = picture_writers::bmpOf(b);
    return std::string(bytes.begin(), bytes.end());
}

std::string cameraName(int i) {
    char name[40];
    std::snprintf(name, sizeof name, "IMG_20240101_%06d.bmp", i);
    return name;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string isolated(const TempFolder& folder) {
    return "XDG_CONFIG_DIRS=" + (folder.path / "etc").string() +
           " XDG_CONFIG_HOME=" + (folder.path / "home").string() + " QT_QPA_PLATFORM=offscreen";
}

ToolRun doctor(const TempFolder& folder, const fs::path& saver) {
    return runTool("imagesaver-doctor", {saver.string()}, folder.path, isolated(folder));
}

TEST(SaverCollectionsTest, EveryPictureOfALargeFolderIsShownAndTheMakerSaysSo) {
    // 2,000 camera-named pictures: their names need 48,000 bytes, three times what Windows
    // lists of a section, which holds the first 682 of such names.
    TempFolder folder;
    const fs::path pictures = folder.path / "camera";
    const std::string picture = tinyBmp();
    for (int i = 0; i < 2000; ++i)
        writeFile(pictures / cameraName(i), picture);

    const ToolRun made = runTool("imagesaver-make", {"Camera", pictures.string()}, folder.path);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(contains(made.out, "\"Camera\": 2000 pictures, 0 tracks.")) << made.out;
    EXPECT_TRUE(contains(made.out, "would show only the first 682 pictures")) << made.out;
    EXPECT_EQ(made.err, "");  // no progress when the output is no terminal

    const ToolRun report = doctor(folder, pictures / "Camera");
    EXPECT_EQ(report.exitCode, 0) << report.err;
    EXPECT_TRUE(contains(report.out, "The list the show goes through: 2000\n")) << report.out;
    EXPECT_TRUE(contains(report.out, "Verdict: the saver will show 2000 pictures.")) << report.out;
    EXPECT_TRUE(contains(report.out, "[Pictures]: only the first 682 of 2,000 entries; the 1,318 "
                                     "from \"" + cameraName(682) + "\" to \"" +
                                     cameraName(1999) + "\" would not be seen"))
        << report.out;
    EXPECT_FALSE(contains(report.err, "\r"));
}

TEST(SaverCollectionsTest, TheMakerWalksSubfoldersFollowingEachLinkOnce) {
    // Ten pictures: one at the top, seven in year and month folders, one behind a link to a
    // folder outside (reached twice), one in a hidden folder. A link back up makes no loop.
    TempFolder folder;
    const fs::path library = folder.path / "library";
    const std::string picture = tinyBmp();
    writeFile(library / "top.bmp", picture);
    for (const char* name : {"2023/12/a.bmp", "2024/01/b.bmp", "2024/01/c.bmp", "2024/02/d.bmp",
                             "2024/02/e.bmp", "2024/03/f.bmp", "2024/03/g.bmp"}) {
        writeFile(library / name, picture);
    }
    writeFile(folder.path / "elsewhere/h.bmp", picture);
    writeFile(library / ".thumbnails/small.bmp", picture);
    writeFile(library / "2024/notes.txt", "not a picture");
    fs::create_directory_symlink("../..", library / "2024/03/up");
    fs::create_directory_symlink("../elsewhere", library / "b-link");
    fs::create_directory_symlink("../elsewhere", library / "c-link");

    const ToolRun made = runTool("imagesaver-make", {"Library", library.string()}, folder.path);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(contains(made.out, "9 pictures, 0 tracks (1 other files left out)")) << made.out;
    const std::string settings = tool_process::readAll(library / "Library.002");
    EXPECT_TRUE(contains(settings, "[Pictures]\n2023/12/a.bmp=1\n2024/01/b.bmp=1\n2024/01/c.bmp=1\n"
                                   "2024/02/d.bmp=1\n2024/02/e.bmp=1\n2024/03/f.bmp=1\n"
                                   "2024/03/g.bmp=1\nb-link/h.bmp=1\ntop.bmp=1\n"))
        << settings;

    // The saver finds the relative entries below its own folder, wherever it is started from.
    const ToolRun report = doctor(folder, library / "Library");
    EXPECT_EQ(report.exitCode, 0) << report.err;
    EXPECT_TRUE(contains(report.out, "Verdict: the saver will show 9 pictures.")) << report.out;
    EXPECT_TRUE(contains(report.out, (library / "2024/03/g.bmp").string() + ": decodes, 2x2"))
        << report.out;

    const ToolRun top =
        runTool("imagesaver-make", {"--force", "--top-only", "Library", library.string()},
                folder.path);
    ASSERT_EQ(top.exitCode, 0) << top.err;
    EXPECT_TRUE(contains(top.out, "1 pictures, 0 tracks.")) << top.out;
    EXPECT_TRUE(contains(doctor(folder, library / "Library").out,
                         "Verdict: the saver will show 1 picture."));
}

TEST(SaverCollectionsTest, SettingsFilesOver16MiBAreReadAndTooLargeOnesSaidToBe) {
    // 20 MB of captions around a saver's real keys and pictures: read whole.
    TempFolder folder;
    const fs::path saver = folder.path / "Big";
    fs::create_symlink(fs::path(IMAGESAVER_BIN_DIR) / "imagesaver", saver);
    writeFile(folder.path / "one.bmp", tinyBmp());
    writeFile(folder.path / "two.bmp", tinyBmp());
    {
        std::ofstream out(folder.path / "Big.002", std::ios::binary);
        out << "[Set]\r\nImageInterval=7\r\nnagText=" << std::string(5000, 'n') << "\r\n"
            << "[captions]\r\n";
        const std::string caption(190, 'c');
        for (int i = 0; out.tellp() < 20'000'000; ++i)
            out << "picture" << i << ".jpg=" << caption << "\r\n";
        out << "[Pictures]\r\none.bmp=1\r\ntwo.bmp=1\r\n";
    }
    ASSERT_GT(fs::file_size(folder.path / "Big.002"), std::uintmax_t(16) << 20);
    const ToolRun read = doctor(folder, saver);
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_TRUE(contains(read.out, "read (the program's name")) << read.out;
    EXPECT_TRUE(contains(read.out, "[Set] ImageInterval = 7")) << read.out;
    EXPECT_TRUE(contains(read.out, "[Set] nagText: only the first 2,047 of 5,000 characters"))
        << read.out;
    EXPECT_TRUE(contains(read.out, "Verdict: the saver will show 2 pictures.")) << read.out;

    // Past the limit (a sparse file: no disk space used) the doctor says so, and how large.
    ASSERT_EQ(::truncate((folder.path / "Big.002").c_str(), 300'000'000), 0);
    const ToolRun tooLarge = doctor(folder, saver);
    EXPECT_EQ(tooLarge.exitCode, 1);
    EXPECT_TRUE(contains(tooLarge.out, "too large to read (300.0 MB; at most 268.4 MB are read)"))
        << tooLarge.out;
    EXPECT_FALSE(contains(tooLarge.out, "is it a settings file")) << tooLarge.out;
}

}  // namespace
