// The XScreenSaver hack script (build/packaging/imagesaver-hack) as hosts start it: it runs the
// saver that ~/.config/imagesaver/saver leads to, under that saver's own path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/tool_process.h"

namespace {

namespace fs = std::filesystem;
using tool_process::runTool;

// A stand-in saver program that prints the path it was started under and its arguments.
void writeEcho(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\necho \"$0 $*\"\n";
    ::chmod(path.c_str(), 0755);
}

TEST(HackScriptTest, RunsTheSaverTheLinkLeadsToUnderItsOwnPath) {
    struct Case {
        const char* name;
        bool relative;  // the link written relative to its folder
    };
    for (const Case c : {Case{"absolute link", false}, Case{"relative link", true}}) {
        tool_process::TempFolder home;
        const fs::path folder = home.path / "pics";
        // FOLDER/NAME is itself a link to the program: the hack must stop there.
        writeEcho(home.path / "bin" / "imagesaver");
        fs::create_directories(folder);
        fs::create_symlink(home.path / "bin" / "imagesaver", folder / "My Saver.v2");
        const fs::path configLink = home.path / ".config" / "imagesaver" / "saver";
        fs::create_directories(configLink.parent_path());
        fs::create_symlink(c.relative ? fs::path("../../pics/My Saver.v2") : folder / "My Saver.v2",
                           configLink);

        const auto run = runTool("../packaging/imagesaver-hack", {"--root"}, home.path,
                                 "HOME='" + home.path.string() + "' XDG_CONFIG_HOME=");
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        const std::string expected =
            c.relative ? (configLink.parent_path() / "../../pics/My Saver.v2").string()
                       : (folder / "My Saver.v2").string();
        EXPECT_EQ(run.out, expected + " --root\n") << c.name;
    }
}

}  // namespace
