// imagesaver-doctor SAVER: explains a saver in plain words (see saver_report.h).
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/environment.h"
#include "platform/paths.h"
#include "saver_report.h"

namespace {

constexpr const char* kUsage =
    "usage: imagesaver-doctor SAVER\n"
    "  SAVER: the saver program (or the link named after the saver) whose settings file lies\n"
    "  beside it; ~/.config/imagesaver/saver stands for the saver XScreenSaver runs\n";

// The link that the XScreenSaver hack runs leads to FOLDER/NAME, the saver itself (in turn a
// link to the program). The hack starts the saver under FOLDER/NAME, so the doctor explains
// that saver: this one link is resolved, and no further. Any other path stays as it is.
std::string saverBehindHackLink(const std::string& programPath) {
    const std::string configFolder =
        platform::userConfigFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (configFolder.empty() || programPath != configFolder + "/imagesaver/saver")
        return programPath;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(programPath, error);
    if (error) return programPath;
    if (target.is_absolute()) return target.string();
    return (std::filesystem::path(configFolder) / "imagesaver" / target).string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The report needs fonts and picture readers, not a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    // SAVER is a path: a bare name is a file in the current folder, not a command on PATH.
    const std::string saverArgument =
        std::strchr(argv[1], '/') ? std::string(argv[1]) : "./" + std::string(argv[1]);
    platform::Environment environment = platform::Environment::fromProcess(saverArgument.c_str());
    const std::string saver = saverBehindHackLink(environment.programPath);
    if (saver != environment.programPath) {
        std::cout << "XScreenSaver's link " << environment.programPath << " leads to the saver "
                  << saver << ".\n";
        environment.programPath = saver;
    }
    platform::setProcessEnvironment(environment);
    return doctor::WriteSaverReport(std::cout);
}
