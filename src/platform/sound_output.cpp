/*
 * Finds where sound goes. First it tries a PulseAudio-protocol server, asked through a private
 * main loop that is run by hand until it gets an answer, a failure or the deadline. Failing that,
 * it tries ALSA's "default" playback device, opened in non-blocking mode and closed again.
 * askServer serves both calls: the reachability check stops once the context is ready, and the
 * probe also asks for server info and names the server through SoundServerName. ALSA's error
 * printing is silenced only around its own open.
 */
#include "platform/sound_output.h"

#include <alsa/asoundlib.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <chrono>
#include <memory>
#include <optional>

namespace platform {
namespace {

struct MainloopDeleter {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextDeleter {
    void operator()(pa_context* context) const {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};

// Connects to the default server and, when `askInfo`, asks its name; nullopt when no server
// answers in time, an empty name when only reachability was asked.
std::optional<std::string> askServer(int timeoutMs, bool askInfo) {
    std::unique_ptr<pa_mainloop, MainloopDeleter> loop(pa_mainloop_new());
    if (!loop) return std::nullopt;
    std::unique_ptr<pa_context, ContextDeleter> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "sound check"));
    if (!context) return std::nullopt;
    // PA_CONTEXT_NOAUTOSPAWN keeps the check from starting a server when none is running.
    if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return std::nullopt;
    }
    struct Answer {
        bool done = false;
        std::string name;
    } answer;
    // `asked` makes the info request go out only once; the loop then keeps dispatching until the
    // callback sets done.
    bool asked = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!answer.done) {
        const pa_context_state_t state = pa_context_get_state(context.get());
        // A failed or terminated context ends the wait at once instead of running on to the
        // deadline.
        if (!PA_CONTEXT_IS_GOOD(state)) return std::nullopt;
        if (state == PA_CONTEXT_READY) {
            if (!askInfo) return std::string();
            if (!asked) {
                asked = true;
                // The callback runs from pa_mainloop_dispatch below, on this thread, while
                // `answer` is still alive. A null info still sets done and leaves the name empty.
                pa_operation* op = pa_context_get_server_info(
                    context.get(),
                    [](pa_context*, const pa_server_info* info, void* data) {
                        auto* a = static_cast<Answer*>(data);
                        if (info) {
                            a->name = SoundServerName(info->server_name ? info->server_name : "",
                                                      info->server_version ? info->server_version
                                                                           : "");
                        }
                        a->done = true;
                    },
                    &answer);
                if (!op) return std::nullopt;
                // Dropping the operation's reference does not cancel it; only the callback's
                // result is used.
                pa_operation_unref(op);
            }
        }
        // The time left is in microseconds, the unit pa_mainloop_prepare takes: a 500 ms timeout
        // starts with 500000.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        // Each prepare, poll and dispatch turn waits at most the time left, and a failure in any
        // step gives nullopt.
        if (pa_mainloop_prepare(loop.get(), int(left.count())) < 0 ||
            pa_mainloop_poll(loop.get()) < 0 || pa_mainloop_dispatch(loop.get()) < 0) {
            return std::nullopt;
        }
    }
    return answer.name;
}

// Swallows the ALSA library's messages; it is installed only during the device check.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

bool alsaDefaultOpens() {
    snd_pcm_t* pcm = nullptr;
    // SND_PCM_NONBLOCK makes a busy device fail at once instead of blocking the probe.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    snd_pcm_close(pcm);
    return true;
}

}  // namespace

// Example: "PulseAudio (on PipeWire 0.3.65)" has "PipeWire " at index 15, and cutting the rest
// "0.3.65)" at ')' gives "PipeWire 0.3.65". A name without "PipeWire " uses the version instead:
// "16.1" gives "PulseAudio 16.1", and an empty version gives just "PulseAudio".
std::string SoundServerName(const std::string& serverName, const std::string& version) {
    const std::string pipewire = "PipeWire ";
    const auto at = serverName.find(pipewire);
    if (at != std::string::npos) {
        std::string rest = serverName.substr(at + pipewire.size());
        const auto end = rest.find_first_of(") ");
        return "PipeWire " + rest.substr(0, end);
    }
    return version.empty() ? "PulseAudio" : "PulseAudio " + version;
}

bool SoundServerReachable(int timeoutMs) { return askServer(timeoutMs, false).has_value(); }

SoundOutput ProbeSoundOutput(int timeoutMs) {
    if (auto name = askServer(timeoutMs, true)) {
        // SoundServerName never returns an empty string, so an empty name here means the server
        // answered without info; the output still counts as a server.
        return {SoundOutput::Kind::soundServer, name->empty() ? "a PulseAudio server" : *name};
    }
    // The ALSA library prints its own complaints; a missing device is an answer here.
    snd_lib_error_set_handler(quietAlsa);
    const bool alsa = alsaDefaultOpens();
    // Null puts back the library's default handler.
    snd_lib_error_set_handler(nullptr);
    if (alsa) return {SoundOutput::Kind::alsa, "default"};
    return {};
}

}  // namespace platform
