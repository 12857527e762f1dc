// The saver program: hands the process to the program entry with the real services.
#include <QApplication>

#include <string>
#include <vector>

#include "app/program_entry.h"
#include "dialog/config_form.h"
#include "platform/environment.h"
#include "settings/settings_file.h"

int main(int argc, char** argv) {
    platform::setProcessEnvironment(platform::Environment::fromProcess(argc > 0 ? argv[0] : nullptr));
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

    app::ProgramServices services;
    services.loadAllSettings = settings::LoadAllSettings;
    services.runMainWindow = [argv](std::int32_t mode) {
        // The saver's own arguments are no Qt options: the application sees only the name.
        int qtArgc = 1;
        QApplication application(qtArgc, argv);
        // Modes 1 and 2: the settings dialog; OK saves, and closing it ends the program.
        if (mode == app::rmSettings || mode == app::rmConfigure)
            dialog::RunSettingsDialog();
    };
    return app::RunProgram(args, services);
}
