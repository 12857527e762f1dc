#include "music/sound_identity.h"

#include <cstdlib>

namespace music {

void IdentifyAsMusicPlayer(const std::string& name) {
    if (!name.empty()) {
        // Replaces the name each library gives its own client ("out123", the program's name).
        setenv("PULSE_PROP_OVERRIDE_application.name", name.c_str(), 1);
    }
    // A stream's own role, where it sets one, wins over the client's.
    setenv("PULSE_PROP_media.role", "music", 1);
}

std::string TrackTitle(const std::string& path) {
    const auto slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = file.find_last_of('.');
    if (dot != std::string::npos && dot > 0) file.resize(dot);
    return file.empty() ? path : file;
}

}  // namespace music
