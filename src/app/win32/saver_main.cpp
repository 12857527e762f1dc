// The saver as a Windows screen saver program (.scr): the program entry with Win32 windows.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/program_entry.h"
#include "app/win32/settings_dialog.h"
#include "platform/environment.h"
#include "platform/win32/wide_text.h"
#include "settings/folders.h"
#include "settings/settings_file.h"
#include "music/win32/mci_media_player.h"
#include "shell/core/saver_music.h"
#include "shell/core/password_steps.h"
#include "shell/win32/saver_windows.h"
#include "shell/win32/win32_shell_host.h"

namespace {

// Runs the thread's messages until WM_QUIT; `filter` sees each message first and may keep it.
template <typename Filter>
int runMessageLoop(Filter&& filter) {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (filter(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return int(message.wParam);
}

// MP3s through mpegdll.dll beside the program, everything else through the media control
// interface, polled on the shell's timers.
music::MusicEnvironment windowsMusic(shell::Win32ShellHost& host) {
    music::MusicEnvironment environment;
    environment.timers = shell::PollTimersOn(host.timers());
    environment.makeMediaPlayer = [] { return std::make_unique<music::MciMediaPlayer>(); };
    return environment;
}

int runMainWindow(std::int32_t runMode) {
    shell::Win32ShellHost host;
    if (runMode == app::rmSettings || runMode == app::rmConfigure) return app::win32::RunSettingsDialog();
    if (runMode == app::rmFullScreen) {
        shell::SaverMusic music(windowsMusic(host));
        shell::Win32FullscreenWindow window(host, music);
        window.Show();
        const int code = runMessageLoop([&](const MSG& m) { return window.FilterInput(m); });
        return code == 0 ? 0 : 1;
    }
    if (runMode == app::rmPreview) {
        shell::Win32PreviewWindow window(host, std::uint32_t(app::HostWindow));
        if (!window.Embedded()) return 1;  // no such host window
        window.Show();
        const int code = runMessageLoop([](const MSG&) { return false; });
        return code == 0 ? 0 : 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::Environment environment =
        platform::Environment::fromProcess(argc > 0 ? argv[0] : nullptr);
    // The settings split paths at '/', which Windows takes as a separator too: the saver's
    // folder, name and media then come out as on Linux.
    std::replace(environment.programPath.begin(), environment.programPath.end(), '\\', '/');
    platform::setProcessEnvironment(environment);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

    app::ProgramServices services;
    services.loadAllSettings = [] { settings::LoadAllSettings(); };
    services.foregroundWindow = [] { return app::WindowId(shell::windowId(::GetForegroundWindow())); };
    services.setForegroundWindow = [](app::WindowId window) {
        ::SetForegroundWindow(shell::windowHandle(std::uint32_t(window)));
    };
    services.changeSaverPassword = [](app::WindowId owner) {
        shell::ChangeSaverPassword(std::uint32_t(owner));
    };
    services.runMainWindow = runMainWindow;
    return app::RunProgram(args, services);
}
