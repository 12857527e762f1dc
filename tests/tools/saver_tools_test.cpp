// imagesaver-make and imagesaver-doctor as people run them: real processes on real folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "raster/canvas.h"
#include "support/iconv_text.h"
#include "support/picture_writers.h"
#include "support/tool_process.h"

namespace {

namespace fs = std::filesystem;
using tool_process::runTool;
using tool_process::ToolRun;

using tool_process::TempFolder;

// Makes the parent folders first, so nested names such as album/one.bmp can be written in one
// call; binary mode keeps the bytes exactly as given.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The doctor's "decodes, WxH" lines are checked against the sizes passed here.
std::string bmp(int width, int height) {
    raster::Bitmap b(width, height);
    raster::fillRect(b, b.rect(), raster::rgb(200, 40, 40));
    const picture_writers::Bytes bytes = picture_writers::bmpOf(b);
    return std::string(bytes.begin(), bytes.end());
}

// A tiny WAV file: 10 ms of silence.
std::string wav() {
    std::string w = "RIFF";
    // Both helpers append little-endian integers, the byte order RIFF uses.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) w += char(v >> (8 * i));
    };
    auto put16 = [&](std::uint16_t v) {
        w += char(v);
        w += char(v >> 8);
    };
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of fmt chunk and 8
    // of data header make 36, plus the 882 bytes of samples.
    put32(36 + 882);
    w += "WAVEfmt ";
    put32(16);
    // Format 1 is PCM, followed by one channel at 44100 samples a second.
    put16(1);
    put16(1);
    put32(44100);
    // The byte rate is 44100 samples times 2 bytes, 88200. Each block holds one 2-byte, 16-bit
    // sample.
    put32(88200);
    put16(2);
    put16(16);
    w += "data";
    // 882 bytes are 441 two-byte samples, which at 44100 a second is 10 ms.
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
    // The registry file that the last test writes under etc is found through XDG_CONFIG_DIRS. The
    // offscreen platform lets the doctor run with no display.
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
    writeFile(pictures / ";odd.bmp", bmp(10, 10));  // listed as "./;odd.bmp"

    const ToolRun made = runTool("imagesaver-make", {"Holiday", pictures.string()}, folder.path);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // Four pictures (beach, Alps, a=b and ;odd) and one track from song.wav; notes.txt is the one
    // file left out. The upper-case .BMP still counts as a picture.
    EXPECT_TRUE(contains(made.out, "4 pictures, 1 tracks (1 other files left out)")) << made.out;
    EXPECT_TRUE(fs::is_symlink(pictures / "Holiday"));
    // Without --copy the saver is a symbolic link to the built program, not a copy of it.
    EXPECT_EQ(fs::read_symlink(pictures / "Holiday"), fs::path(IMAGESAVER_BIN_DIR) / "imagesaver");
    const std::string settings = tool_process::readAll(pictures / "Holiday.002");
    // An '=' in a name is written as "**", as a=b.bmp shows. The block puts a**b.bmp before
    // Alps.BMP, so the maker's order is not plain byte order.
    for (const char* line : {"[Pictures]\n./;odd.bmp=1\na**b.bmp=1\nAlps.BMP=1\nbeach.bmp=1\n",
                             "[Music]\nsong.wav=1\n", "PlayMusic=1", "RandomImage=1"}) {
        EXPECT_TRUE(contains(settings, line)) << line << "\n" << settings;
    }

    // No sound server and no ALSA device: the doctor says the music is silent.
    writeFile(folder.path / "alsa.conf", "\n");
    const std::string silent = " PULSE_SERVER=unix:" + (folder.path / "no-server").string() +
                               " ALSA_CONFIG_PATH=" + (folder.path / "alsa.conf").string();
    const ToolRun report = runTool("imagesaver-doctor", {(pictures / "Holiday").string()},
                                   folder.path, isolated(folder) + silent);
    EXPECT_EQ(report.exitCode, 0) << report.out << report.err;
    EXPECT_TRUE(contains(report.out, "Sound: no sound server (PipeWire, PulseAudio) answers and "
                                     "no ALSA device opens, so the music is silent"))
        << report.out;
    EXPECT_TRUE(contains(report.out, "the saver will show 4 pictures")) << report.out;
    // The listed a**b.bmp is turned back into the real name a=b.bmp before the doctor opens the
    // file.
    EXPECT_TRUE(contains(report.out, (pictures / "a=b.bmp").string() + ": decodes, 20x20"))
        << report.out;
    EXPECT_TRUE(contains(report.out, "song.wav: the media player (Qt Multimedia); looks like WAV"))
        << report.out;

    // A second saver of the same name needs --force; --copy puts a program of its own there.
    EXPECT_EQ(runTool("imagesaver-make", {"Holiday", pictures.string()}, folder.path).exitCode, 1);
    const ToolRun copied =
        runTool("imagesaver-make", {"--force", "--copy", "Holiday", pictures.string()}, folder.path);
    EXPECT_EQ(copied.exitCode, 0) << copied.err;
    // symlink_status does not follow links, so a regular file here shows that --copy replaced the
    // link with a program of its own; access then checks that it can still be run.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(pictures / "Holiday")));
    EXPECT_EQ(::access((pictures / "Holiday").c_str(), X_OK), 0);
}

TEST(SaverToolsTest, MakeListsEveryPictureInAFormTheSaverFindsAndNamesTheRest) {
    TempFolder folder;
    const fs::path pictures = folder.path / "album";
    // Each name needs some care to be listed: a leading '[', ';', space or '(', a colon, a
    // backslash, three names that differ only in case, an '=' and non-Latin letters.
    const std::vector<std::string> listed = {
        "[2019] Urlaub.bmp", ";semi.bmp",     " lead.bmp",       "(Resource) r.bmp",
        "10:30 party.bmp",   "back\\slash.bmp", "Same.bmp",        "same.bmp",
        "SAME.bmp",          "x=y.bmp",       "Москва.bmp",      "北京 🎉.bmp",
    };
    for (const std::string& name : listed) writeFile(pictures / name, bmp(12, 9));
    const struct {
        const char* name;
        const char* reason;
    } leftOut[] = {
        {"a**b.bmp", "holds \"**\" or a '*' next to '='"},
        {"a*=b.bmp", "holds \"**\" or a '*' next to '='"},
        {"line\nbreak.bmp", "holds a line break"},
    };
    for (const auto& file : leftOut) writeFile(pictures / file.name, bmp(12, 9));

    // A saver whose name starts with '-', after "--"; its name has a dot, too.
    const ToolRun made =
        runTool("imagesaver-make", {"--", "-s.v2", pictures.string()}, folder.path);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // Twelve is exactly the number of listed names; the three files left out are not counted.
    EXPECT_TRUE(contains(made.out, "12 pictures, 0 tracks.")) << made.out;
    EXPECT_TRUE(contains(made.out, "Left out 3 files that no settings file can list:"))
        << made.out;
    for (const auto& file : leftOut) {
        std::string shown = file.name;
        // The maker prints a line break inside a name as a backslash and an n, so the expected
        // text is changed the same way.
        if (shown.find('\n') != std::string::npos) shown.replace(shown.find('\n'), 1, "\\n");
        EXPECT_TRUE(contains(made.out, "  \"" + shown + "\": its name " + file.reason)) << made.out;
    }
    for (const char* name : {"10:30 party.bmp", "back\\slash.bmp"}) {
        EXPECT_TRUE(contains(made.out, std::string("Note: \"") + name +
                                           "\" is listed by its full path"))
            << made.out;
    }
    const std::string settings = tool_process::readAll(pictures / "-s.v2.002");
    // Each expected entry is framed by line breaks, so it must match a whole line. The case
    // triplet shows how names that differ only in case are kept apart: SAME.bmp bare, Same.bmp
    // with "./" and same.bmp with "././".
    for (const std::string& line : std::vector<std::string>{
             "\n./[2019] Urlaub.bmp=1\n", "\n./;semi.bmp=1\n", "\n./ lead.bmp=1\n",
          "\n./(Resource) r.bmp=1\n", "\n" + pictures.string() + "/10:30 party.bmp=1\n",
          "\nSAME.bmp=1\n./Same.bmp=1\n././same.bmp=1\n", "\nx**y.bmp=1\n"}) {
        EXPECT_TRUE(contains(settings, line)) << line << "\n" << settings;
    }

    // The saver reads the settings under its whole name and finds every picture listed.
    const ToolRun report = runTool("imagesaver-doctor", {(pictures / "-s.v2").string()},
                                   folder.path, isolated(folder));
    EXPECT_EQ(report.exitCode, 0) << report.out << report.err;
    EXPECT_TRUE(contains(report.out, "Saver \"-s.v2\"")) << report.out;
    EXPECT_TRUE(contains(report.out, "the saver will show 12 pictures")) << report.out;
    // Checking every listed name at its real path and size shows that each prefixed or full-path
    // entry led back to the right file.
    for (const std::string& name : listed) {
        EXPECT_TRUE(contains(report.out, (pictures / name).string() + ": decodes, 12x9"))
            << name << "\n" << report.out;
    }
}

TEST(SaverToolsTest, SaversNamedWithDotsReadTheirOwnSettings) {
    TempFolder folder;
    writeFile(folder.path / "one.bmp", bmp(8, 8));
    // The settings file keeps the whole name and adds ".002", so "Trip.2024" gets "Trip.2024.002"
    // and not "Trip.002".
    for (const char* name : {"Trip.2024", "v1", "Mr. Smith"}) {
        SCOPED_TRACE(name);
        const ToolRun made = runTool("imagesaver-make", {name, folder.path.string()}, folder.path);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        EXPECT_TRUE(fs::exists(folder.path / (std::string(name) + ".002")));
        const ToolRun report = runTool("imagesaver-doctor", {(folder.path / name).string()},
                                       folder.path, isolated(folder));
        EXPECT_EQ(report.exitCode, 0) << report.out;
        EXPECT_TRUE(contains(report.out, std::string("settings file: ") +
                                             (folder.path / name).string() + ".002\n"))
            << report.out;
        EXPECT_TRUE(contains(report.out, "the saver will show 1 picture.")) << report.out;
    }
    // A saver brought from Windows keeps its ".scr": its settings file is named without it.
    const ToolRun made = runTool("imagesaver-make", {"Old.scr", folder.path.string()}, folder.path);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(fs::exists(folder.path / "Old.002"));
    EXPECT_TRUE(contains(runTool("imagesaver-doctor", {(folder.path / "Old.scr").string()},
                                 folder.path, isolated(folder))
                             .out,
                         "the saver will show 1 picture."));
}

// Each case writes a settings file in a legacy charset. It checks the code page the doctor picks,
// and also the charset uchardet reports, which need not match the one written: CP1252 text is
// reported as ISO-8859-1 and GBK as GB18030.
TEST(SaverToolsTest, DoctorSaysWhichCodePageItReadsASaverInAndWhy) {
    TempFolder folder;
    const struct {
        const char* charset;
        const char* codePage;
        const char* detected;
        const char* pictures[2];
        const char* title;
    } cases[] = {
        {"CP1252", "1252 (Western European)", "ISO-8859-1", {"Café crème.bmp", "Brûlée.bmp"},
         "Économiseur"},
        {"CP1251", "1251 (Cyrillic)", "WINDOWS-1251", {"Москва.bmp", "Киев.bmp"}, "Заставка"},
        {"CP932", "932 (Japanese, Shift-JIS)", "SHIFT_JIS", {"東京.bmp", "大阪.bmp"},
         "スクリーンセーバー"},
        {"GBK", "936 (Simplified Chinese, GBK)", "GB18030", {"北京.bmp", "上海.bmp"},
         "屏幕保护程序"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset);
        const fs::path saver = folder.path / c.charset;
        fs::create_directories(saver);
        fs::create_symlink(fs::path(IMAGESAVER_BIN_DIR) / "imagesaver", saver / "Saver");
        for (const char* picture : c.pictures) writeFile(saver / picture, bmp(10, 10));
        // The UTF-8 source text is converted into the case's charset, with CRLF line ends, so the
        // file is no longer valid UTF-8 and the doctor must detect its encoding.
        writeFile(saver / "Saver.002",
                  iconv_text::converted(std::string("[Set]\r\nScrName=") + c.title +
                                            "\r\n[Pictures]\r\n" + c.pictures[0] + "=1\r\n" +
                                            c.pictures[1] + "=1\r\n",
                                        c.charset));
        const ToolRun report = runTool("imagesaver-doctor", {(saver / "Saver").string()},
                                       folder.path, isolated(folder));
        EXPECT_EQ(report.exitCode, 0) << report.out;
        EXPECT_TRUE(contains(report.out, std::string("  code page:     ") + c.codePage +
                                             "\n                 the file is not valid UTF-8, "
                                             "and uchardet reads its text as " +
                                             c.detected + "\n"))
            << report.out;
        // Reading the title back correctly in the output shows that the chosen code page decoded
        // the text.
        EXPECT_TRUE(contains(report.out, std::string("ScrName = ") + c.title)) << report.out;
        EXPECT_TRUE(contains(report.out, "the saver will show 2 pictures")) << report.out;
    }
}

// A missing folder or a name holding a slash ends with exit code 1 and a message on stderr. A
// missing argument is a usage error, with exit code 2.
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
    // Five picture entries: an absolute path whose folder does not exist, a disabled file, a
    // folder ending in "/", a file that is no bitmap, and a name with no file at all.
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
    // BMP bytes under the settings name give the doctor a file that holds no settings section.
    writeFile(folder.path / "Odd.002", bmp(30, 30));  // a picture renamed
    // Written under the XDG_CONFIG_DIRS folder, this registry file's key has a default value that
    // names the test folder; the report must quote that key as naming it.
    writeFile(folder.path / "etc/vantuware/system.reg",
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Vantuware\\Odd]\n@=\"" +
                  folder.path.string() + "\"\n");
    const ToolRun report =
        runTool("imagesaver-doctor", {(folder.path / "Odd").string()}, folder.path, isolated(folder));
    // Exit code 1 because the settings cannot be read, yet the report still ends with a verdict of
    // no picture.
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_TRUE(contains(report.out, "holds no section of a saver's settings")) << report.out;
    EXPECT_TRUE(contains(report.out, "HKEY_LOCAL_MACHINE\\Software\\Vantuware\\Odd names it"))
        << report.out;
    EXPECT_TRUE(contains(report.out, "the saver will show no picture")) << report.out;
}

}  // namespace
