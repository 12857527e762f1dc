// Every program answers "--help" (and, but for the saver, "-h") with its usage on standard
// output and exit code 0, without doing anything else.
#include <gtest/gtest.h>

#include "support/tool_process.h"

namespace {

using tool_process::runTool;

TEST(HelpTest, EveryProgramPrintsItsUsage) {
    struct Case {
        const char* program;
        const char* option;
        const char* usageStart;
    };
    const Case cases[] = {
        {"imagesaver", "--help", "usage:\n  imagesaver "},
        {"imagesaver-render", "--help", "usage: imagesaver-render "},
        {"imagesaver-render", "-h", "usage: imagesaver-render "},
        {"imagesaver-doctor", "--help", "usage: imagesaver-doctor "},
        {"imagesaver-doctor", "-h", "usage: imagesaver-doctor "},
        {"imagesaver-make", "--help", "usage: imagesaver-make "},
        {"imagesaver-make", "-h", "usage: imagesaver-make "},
        {"imagesaver-soak", "--help", "usage: imagesaver-soak "},
        {"imagesaver-soak", "-h", "usage: imagesaver-soak "},
        {"../packaging/imagesaver-hack", "--help", "usage: imagesaver -root"},
        {"../packaging/imagesaver-hack", "-h", "usage: imagesaver -root"},
    };
    tool_process::TempFolder scratch;
    for (const Case& c : cases) {
        // No display: a program that went on to open a window would fail.
        const auto run = runTool(c.program, {c.option}, scratch.path, "DISPLAY= QT_QPA_PLATFORM=");
        const std::string shown = std::string(c.program) + " " + c.option;
        EXPECT_EQ(run.exitCode, 0) << shown << ": " << run.err;
        EXPECT_EQ(run.out.rfind(c.usageStart, 0), 0u) << shown << ": " << run.out;
        EXPECT_EQ(run.err, "") << shown;
    }
}

TEST(HelpTest, TheSaversUsageIsTheReadmesCommandLine) {
    tool_process::TempFolder scratch;
    const auto run = runTool("imagesaver", {"--help"}, scratch.path);
    const std::string readme = tool_process::readAll(std::string(IMAGESAVER_SOURCE_DIR) + "/README.md");
    // Every line of the README's command-line block, as the program prints it.
    const std::size_t block = readme.find("## Command line\n\n");
    ASSERT_NE(block, std::string::npos);
    std::size_t line = block + 17;
    int lines = 0;
    while (readme.compare(line, 4, "    ") == 0) {
        const std::size_t end = readme.find('\n', line);
        const std::string text = "  " + readme.substr(line + 4, end - line - 4) + "\n";
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
        line = end + 1;
        ++lines;
    }
    EXPECT_GE(lines, 6);
}

}  // namespace
