#pragma once

#include <string>

namespace platform {

// Where this process's sound goes.
struct SoundOutput {
    enum class Kind { soundServer, alsa, none };
    Kind kind = Kind::none;
    // "PipeWire 0.3.65" or "PulseAudio 16.1" for a server, the ALSA device's name, or empty.
    std::string name;
};

// True when a PulseAudio-protocol server (PulseAudio itself, or PipeWire's) accepts a client
// within `timeoutMs`. Never starts one.
bool SoundServerReachable(int timeoutMs = 500);

// The sound server that answers, else ALSA's default device when it opens, else none.
SoundOutput ProbeSoundOutput(int timeoutMs = 1000);

// "PipeWire 0.3.65" from a server's name and version as the PulseAudio protocol reports them
// ("PulseAudio (on PipeWire 0.3.65)", "15.0.0"), "PulseAudio 16.1" from "pulseaudio", "16.1".
std::string SoundServerName(const std::string& serverName, const std::string& version);

}  // namespace platform
