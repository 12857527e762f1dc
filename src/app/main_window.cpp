#include "app/main_window.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "dialog/config_form.h"
#include "music/sound_identity.h"
#include "platform/qt/termination_signals.h"
#include "platform/qt/x11_windows.h"
#include "settings/folders.h"
#include "shell/fullscreen_form.h"
#include "shell/hack_form.h"
#include "shell/music_control.h"
#include "shell/playlist_music.h"
#include "shell/preview_form.h"

namespace app {
namespace {

bool platformIsX11() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return !platform || !*platform || std::string(platform).rfind("xcb", 0) == 0;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "imagesaver: %s\n", message.c_str());
    return 1;
}

// Qt ends the process when it cannot open its display: find that out first, and whether the
// window to draw into exists.
std::optional<int> checkWindowSystem(std::uint32_t foreignWindow, const char* role) {
    ChooseWindowSystem();
    std::string error;
    if (platformIsX11() && !platform::x11::displayAvailable(&error)) {
        return fail("cannot open a window: " + error);
    }
    if (foreignWindow != 0 && !platform::x11::windowSize(foreignWindow)) {
        return fail(std::string(role) + " " + std::to_string(foreignWindow) + " does not exist");
    }
    return std::nullopt;
}

char g_programName[] = "imagesaver";

// Qt Multimedia's ffmpeg back end crashes without a sound device; gstreamer plays silently.
// Chosen before the application object exists, as is the name the sound server shows for the
// music of either player (the environment is set while this is the only thread).
struct MediaBackendChoice {
    MediaBackendChoice() {
        setenv("QT_MEDIA_BACKEND", "gstreamer", 0);
        music::IdentifyAsMusicPlayer(settings::SaverName);
    }
};

// The saver's own arguments are no Qt options: the application sees only the name.
struct Application : MediaBackendChoice {
    int argc = 1;
    char* argv[2] = {g_programName, nullptr};
    QApplication application{argc, argv};
};

}  // namespace

void ChooseWindowSystem() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform)
        setenv("QT_QPA_PLATFORM", "xcb", 1);
}

int RunMainWindow(std::int32_t runMode) {
    const bool dialog = runMode == rmSettings || runMode == rmConfigure;
    if (!dialog && runMode != rmFullScreen && runMode != rmPreview)
        return 0;
    const auto host = runMode == rmPreview ? std::uint32_t(HostWindow) : 0u;
    if (const auto failed = checkWindowSystem(host, "the preview's host window"))
        return *failed;

    Application app;
    platform::QuitOnTerminationSignals();
    if (dialog) {
        // OK saves; OK, Cancel and the close box all end the program.
        dialog::RunSettingsDialog();
        return 0;
    }

    // Only the full-screen saver plays music; the preview plays none.
    std::unique_ptr<shell::MusicControl> music;
    std::unique_ptr<QWidget> window;
    if (runMode == rmFullScreen) {
        music = std::make_unique<shell::PlaylistMusic>();
        window = std::make_unique<shell::TFullscreenForm>(*music);
    } else {
        auto preview = std::make_unique<shell::TPreviewForm>(host);
        if (host != 0 && !preview->embedded()) {
            return fail("cannot show the preview inside window " + std::to_string(host));
        }
        window = std::move(preview);
    }
    window->show();
    const int code = QApplication::exec();
    window.reset();
    music.reset();
    return code == 0 ? 0 : 1;
}

int RunHackWindow(std::uint32_t window) {
    if (const auto failed = checkWindowSystem(window, "the window"))
        return *failed;
    Application app;
    platform::QuitOnTerminationSignals();
    shell::THackForm form(window);
    if (!form.embedded())
        return fail("cannot draw into window " + std::to_string(window));
    form.show();
    const int code = QApplication::exec();
    return code == 0 ? 0 : 1;
}

}  // namespace app
