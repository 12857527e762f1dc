// The saver program: hands the process to the program entry with the real services.
#include <string>
#include <vector>

#include "app/program_entry.h"
#include "platform/environment.h"
#include "settings/settings_file.h"

int main(int argc, char** argv) {
    platform::setProcessEnvironment(platform::Environment::fromProcess(argc > 0 ? argv[0] : nullptr));
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

    app::ProgramServices services;
    services.loadAllSettings = settings::LoadAllSettings;
    return app::RunProgram(args, services);
}
