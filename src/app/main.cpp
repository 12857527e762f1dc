// The saver program: hands the process to the program entry with the real services.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "platform/environment.h"
#include "platform/memory_policy.h"
#include "platform/qt/x11_windows.h"
#include "settings/folders.h"
#include "settings/saver_setting.h"
#include "settings/settings_file.h"
#include "shell/saver_password.h"

int main(int argc, char** argv) {
    platform::ReturnLargeBlocksToTheSystem();
    platform::setProcessEnvironment(
        platform::Environment::fromProcess(argc > 0 ? argv[0] : nullptr));
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (app::AsksForHelp(args)) {
        std::fputs(app::kSaverUsage, stdout);
        return 0;
    }

    app::ProgramServices services;
    services.loadAllSettings = [] {
        settings::LoadAllSettings();
        // A full-screen show has no place for words: the reason goes to the log.
        if (settings::SettingsFile &&
            settings::SettingsFile->fileState() == settings::ProfileFile::FileState::TooLarge) {
            std::fprintf(stderr, "imagesaver: the settings file %s is %s; the defaults are used\n",
                         settings::SettingsFileName.c_str(),
                         settings::TooLargeWords(settings::SettingsFile->fileSize()).c_str());
        }
    };
    services.foregroundWindow = [] { return app::WindowId(platform::x11::activeWindow()); };
    services.setForegroundWindow = [](app::WindowId window) {
        platform::x11::activateWindow(std::uint32_t(window));
    };
    services.changeSaverPassword = [](app::WindowId owner) {
        shell::ChangeSaverPassword(std::uint32_t(owner));
    };
    services.runMainWindow = app::RunMainWindow;
    // Under XScreenSaver: one copy per screen, each drawing into the window it was given.
    if (const auto window = app::XScreenSaverWindow(args, std::getenv("XSCREENSAVER_WINDOW"))) {
        services.singleInstance = false;
        services.runMainWindow = [window = *window](std::int32_t) {
            return app::RunHackWindow(std::uint32_t(window));
        };
    }
    return app::RunProgram(args, services);
}
