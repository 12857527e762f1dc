// imagesaver-render as authors run it: a real process, real picture files, real PNG output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "raster/canvas.h"
#include "support/picture_writers.h"
#include "support/tool_process.h"

namespace {

namespace fs = std::filesystem;

using tool_process::TempFolder;

// One colour over the whole bitmap means any pixel reads as either the old or the new picture,
// with nothing in between to blur the check.
raster::Bitmap solid(int width, int height, raster::ColorRef color) {
    raster::Bitmap b(width, height);
    raster::fillRect(b, b.rect(), color);
    return b;
}

// Writes the encoded bytes unchanged in binary mode; the tool reads them back as real BMP files.
void writeBmp(const fs::path& path, const raster::Bitmap& bitmap) {
    const picture_writers::Bytes bytes = picture_writers::bmpOf(bitmap);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

// Runs the tool with `args`; returns its exit code and puts what it wrote to stderr in `errors`.
int render(const std::string& args, const fs::path& folder, std::string& errors) {
    // One file serves every call in the same folder, so each run overwrites the stderr of the run
    // before.
    const fs::path errorFile = folder / "stderr.txt";
    const std::string command = std::string(IMAGESAVER_BIN_DIR) + "/imagesaver-render " + args +
                                " 2>" + errorFile.string();
    // std::system passes the line to the shell, which splits the arguments and does the 2>
    // redirection.
    const int status = std::system(command.c_str());
    std::ifstream in(errorFile);
    errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A run ended by a signal has no exit status and comes back as -1, which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RenderToolTest, WritesTheFramesOfEachProgressAsPng) {
    TempFolder folder;
    writeBmp(folder.path / "old.bmp", solid(40, 20, raster::rgb(255, 0, 0)));
    writeBmp(folder.path / "new.bmp", solid(40, 20, raster::rgb(0, 0, 255)));
    std::string errors;
    const std::string args = "--old " + (folder.path / "old.bmp").string() + " --new " +
                             (folder.path / "new.bmp").string() +
                             " --style 5 --progress 50,0,100 --out " +
                             (folder.path / "frame-%d.png").string();
    ASSERT_EQ(render(args, folder.path, errors), 0) << errors;

    const QImage half(QString::fromStdString((folder.path / "frame-50.png").string()));
    ASSERT_EQ(half.size(), QSize(40, 20));
    // A lossless 24-bit PNG: 8 bits a channel, colour type 2 (RGB) in the header.
    std::ifstream png(folder.path / "frame-50.png", std::ios::binary);
    char header[26] = {};
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length, 4-byte type,
    // 4-byte width and 4-byte height. That puts the bit depth at offset 24 and the colour type at
    // 25.
    png.read(header, sizeof header);
    EXPECT_EQ(header[24], 8);
    EXPECT_EQ(header[25], 2);
    // Masking with 0xffffff drops the alpha byte that QImage::pixel returns, which leaves plain
    // RGB to compare.
    EXPECT_EQ(half.pixel(5, 10) & 0xffffff, 0x0000ffu);   // revealed from the left
    EXPECT_EQ(half.pixel(35, 10) & 0xffffff, 0xff0000u);  // still the old picture
    // At progress 0 the left side still shows the old red picture; at 100 the right side already
    // shows the new blue one.
    const QImage first(QString::fromStdString((folder.path / "frame-0.png").string()));
    EXPECT_EQ(first.pixel(5, 10) & 0xffffff, 0xff0000u);
    const QImage last(QString::fromStdString((folder.path / "frame-100.png").string()));
    EXPECT_EQ(last.pixel(35, 10) & 0xffffff, 0x0000ffu);
}

TEST(RenderToolTest, WritesContactSheets) {
    TempFolder folder;
    writeBmp(folder.path / "old.bmp", solid(32, 24, raster::rgb(255, 0, 0)));
    writeBmp(folder.path / "new.bmp", solid(32, 24, raster::rgb(0, 0, 255)));
    const std::string pictures = "--old " + (folder.path / "old.bmp").string() + " --new " +
                                 (folder.path / "new.bmp").string();
    std::string errors;
    ASSERT_EQ(render(pictures + " --style 84 --step 10 --sheet " +
                         (folder.path / "run.png").string(),
                     folder.path, errors),
              0)
        << errors;
    // The same errors string is reused, so a failed call shows only its own stderr.
    ASSERT_EQ(render(pictures + " --style all --progress 40 --sheet " +
                         (folder.path / "all.png").string(),
                     folder.path, errors),
              0)
        << errors;
    EXPECT_FALSE(QImage(QString::fromStdString((folder.path / "run.png").string())).isNull());
    const QImage all(QString::fromStdString((folder.path / "all.png").string()));
    // 151 thumbnails in rows of ten make 16 rows against 10 columns, so the sheet comes out taller
    // than it is wide.
    EXPECT_GT(all.height(), all.width());  // 151 thumbnails in rows of ten
}

TEST(RenderToolTest, BadArgumentsAndPicturesGiveOneLineAndExitCodeTwo) {
    TempFolder folder;
    writeBmp(folder.path / "old.bmp", solid(8, 8, 0));
    std::ofstream(folder.path / "broken.bmp") << "BM not really";
    const std::string old = (folder.path / "old.bmp").string();
    const std::string out = " --out " + (folder.path / "f.png").string();
    // Nine cases: empty arguments, no --new, an unknown style, progress above 100, a zero step,
    // style all without --sheet, an unknown option, a missing picture, and a file that starts like
    // a BMP but is none.
    const std::string cases[] = {
        "",
        "--old " + old + " --style 3 --progress 10" + out,                      // no --new
        "--old " + old + " --new " + old + " --style 151 --progress 10" + out,  // no such style
        "--old " + old + " --new " + old + " --style 3 --progress 101" + out,
        "--old " + old + " --new " + old + " --style 3 --step 0 --progress 5" + out,
        "--old " + old + " --new " + old + " --style all --progress 5" + out,   // sheet only
        "--old " + old + " --new " + old + " --style 3 --progress 5 --bogus 1" + out,
        "--old " + old + " --new " + (folder.path / "missing.bmp").string() +
            " --style 3 --progress 5" + out,
        "--old " + (folder.path / "broken.bmp").string() + " --new " + old +
            " --style 3 --progress 5" + out,
    };
    for (const std::string& args : cases) {
        std::string errors;
        EXPECT_EQ(render(args, folder.path, errors), 2) << args;
        // Exactly one newline: each failure is one line of text, with nothing printed after it.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << args << ": " << errors;
    }
    // Checked after every case has run: no failing run may leave the output frame behind,
    // including the runs that fail while reading a picture.
    EXPECT_FALSE(fs::exists(folder.path / "f.png"));
}

}  // namespace
