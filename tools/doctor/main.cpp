// imagesaver-doctor SAVER: explains a saver in plain words (see saver_report.h).
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/environment.h"
#include "saver_report.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: imagesaver-doctor SAVER\n"
                     "  SAVER: the saver program (or the link named after the saver) whose "
                     "settings file lies beside it\n");
        return 2;
    }
    // The report needs fonts and picture readers, not a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    platform::setProcessEnvironment(platform::Environment::fromProcess(argv[1]));
    return doctor::WriteSaverReport(std::cout);
}
