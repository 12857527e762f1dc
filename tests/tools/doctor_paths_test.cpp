// Which saver the doctor explains: the path it is given, as the saver would be started.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "raster/canvas.h"
#include "support/picture_writers.h"
#include "support/tool_process.h"

namespace {

namespace fs = std::filesystem;
using tool_process::quoted;
using tool_process::runTool;
using tool_process::TempFolder;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A folder with one picture made into the saver "Holiday" for XScreenSaver, the user's
// configuration folder inside the test's folder.
struct HolidaySaver {
    // Builds a 40x30 one-colour BMP in the holiday folder. It then runs imagesaver-make with
    // --xscreensaver in the test's folder, under environment(), so that the maker also writes the
    // link config/imagesaver/saver that the first test follows.
    HolidaySaver() {
        raster::Bitmap b(40, 30);
        raster::fillRect(b, b.rect(), raster::rgb(200, 40, 40));
        const picture_writers::Bytes bytes = picture_writers::bmpOf(b);
        fs::create_directories(pictures);
        std::ofstream(pictures / "beach.bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const auto made = runTool("imagesaver-make", {"--xscreensaver", "Holiday", pictures.string()},
                                  folder.path, environment());
        EXPECT_EQ(made.exitCode, 0) << made.err;
    }
    // The XDG folders are quoted for the command line they join. The offscreen Qt platform lets
    // the tools run with no display.
    std::string environment() const {
        return "XDG_CONFIG_DIRS=" + quoted((folder.path / "etc").string()) +
               " XDG_CONFIG_HOME=" + quoted((folder.path / "config").string()) +
               " QT_QPA_PLATFORM=offscreen";
    }
    TempFolder folder;
    // This relies on folder being declared above it. Members start in declaration order, so
    // folder.path already exists when this path is built; declaring pictures first would read a
    // TempFolder not yet made.
    fs::path pictures = folder.path / "holiday";
};

TEST(DoctorPathsTest, XScreenSaversLinkLeadsToTheSaverItNames) {
    HolidaySaver saver;
    const fs::path link = saver.folder.path / "config" / "imagesaver" / "saver";
    // Asserted first, so that a maker which wrote no link fails here and not later in the checks
    // on the doctor's output.
    ASSERT_TRUE(fs::is_symlink(link));
    const auto report = runTool("imagesaver-doctor", {link.string()}, saver.folder.path,
                                saver.environment());
    EXPECT_EQ(report.exitCode, 0) << report.out << report.err;
    // The doctor is given the link, not the saver, and must say where the link ends before it
    // explains that saver.
    EXPECT_TRUE(contains(report.out, "leads to the saver " + (saver.pictures / "Holiday").string()))
        << report.out;
    EXPECT_TRUE(contains(report.out, "Saver \"Holiday\"")) << report.out;
    // The saver's settings file sits beside it, under the saver's name plus ".002".
    EXPECT_TRUE(contains(report.out, (saver.pictures / "Holiday.002").string())) << report.out;
    EXPECT_TRUE(contains(report.out, "the saver will show 1 picture.")) << report.out;
}

TEST(DoctorPathsTest, ABareNameIsTheSaverInTheCurrentFolder) {
    HolidaySaver saver;
    // The cd placed in front of the environment makes the pictures folder the doctor's current
    // folder, so the bare name "Holiday" resolves to the saver made there.
    const auto report = runTool("imagesaver-doctor", {"Holiday"}, saver.folder.path,
                                "cd " + quoted(saver.pictures.string()) + " && " +
                                    saver.environment());
    EXPECT_EQ(report.exitCode, 0) << report.out << report.err;
    EXPECT_TRUE(contains(report.out, "Saver \"Holiday\"")) << report.out;
    EXPECT_TRUE(contains(report.out, (saver.pictures / "Holiday.002").string())) << report.out;
}

}  // namespace
