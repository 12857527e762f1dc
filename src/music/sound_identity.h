#pragma once

#include <string>

namespace music {

// Makes every connection this process opens to a PulseAudio-protocol server (PulseAudio, or
// PipeWire's pipewire-pulse) one application named `name` whose streams play music, whichever
// player opens them: libpulse reads these properties from the environment for each new client.
// Call it before any thread starts (it sets environment variables).
void IdentifyAsMusicPlayer(const std::string& name);

// The name the mixer shows for a track: the file's name without folder and extension.
std::string TrackTitle(const std::string& path);

}  // namespace music
