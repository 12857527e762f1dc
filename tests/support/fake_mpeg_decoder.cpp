// A stand-in for the decoder library: the nineteen exports record their calls, and control
// exports (fake_*) let a test set results and finish the track. Built without "Seek" when
// FAKE_OMIT_SEEK is defined, to check that a library missing an export is refused.

#include <cstdint>
#include <cstring>
#include <string>

#include "mpegdll/mpegdll_api.h"

// Gives each export C linkage and default visibility, so the component finds it by its plain name.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string g_log;
std::string g_errorAfter;  // the call after which LastError reports g_errorCode once
std::int32_t g_errorCode = 0;
// The value LastError returns; called() sets it after every logged call, so it describes only the
// latest one.
std::int32_t g_pending = 0;
std::int32_t g_initResult = 1;
std::int32_t g_playResult = 0;
// What GetPlayerMode reports: Open sets 1, Pause(0) sets 2, Pause(nonzero), Restart and a
// successful Play set 3, Stop sets 1, Close sets 0 and fake_finish sets 4.
std::int32_t g_mode = 0;
std::int32_t g_pos = 0;
std::int32_t g_length = 0;
// The byte Play was given, which fake_finish sets to 1 as the library's thread would.
unsigned char* g_endByte = nullptr;
std::string g_openName;
std::string g_outName;
std::int32_t g_device = -1;
MpegOpenStreamProc g_openStream = nullptr;
MpegCloseStreamProc g_closeStream = nullptr;
MpegRestartStreamProc g_restartStream = nullptr;
MpegReadStreamProc g_readStream = nullptr;
MpegSeekStreamProc g_seekStream = nullptr;
MpegGetStreamSizeProc g_sizeStream = nullptr;
void* g_user = nullptr;

// Appends the entry to the space-separated log and compares only the name before '(' with
// g_errorAfter. After fake_fail_after("Play", 5), the entry "Play(0,10)" sets the pending error to
// 5, and the next logged call sets it back to 0.
void called(const std::string& entry) {
    if (!g_log.empty()) g_log += ' ';
    g_log += entry;
    const std::string name = entry.substr(0, entry.find('('));
    g_pending = name == g_errorAfter ? g_errorCode : 0;
}

}  // namespace

EXPORT std::int32_t init() {
    called("init");
    return g_initResult;
}
EXPORT void deinit() { called("deinit"); }
EXPORT void Open(const char* name, std::int32_t fromStream, MpegOpenStreamProc open,
                 MpegCloseStreamProc close, MpegRestartStreamProc restart, MpegReadStreamProc read,
                 MpegSeekStreamProc seek, MpegGetStreamSizeProc size, void* user) {
    // Only the stream flag goes into the log; the name and the six callbacks are kept for
    // fake_open_name and fake_callbacks.
    called("Open(" + std::to_string(fromStream) + ")");
    g_openName = name ? name : "<null>";
    g_openStream = open;
    g_closeStream = close;
    g_restartStream = restart;
    g_readStream = read;
    g_seekStream = seek;
    g_sizeStream = size;
    g_user = user;
    g_mode = 1;
}
EXPORT void Pause(std::int32_t resume) {
    called("Pause(" + std::to_string(resume) + ")");
    g_mode = resume ? 3 : 2;
}
EXPORT void Restart() {
    called("Restart");
    g_mode = 3;
}
EXPORT void Stop() {
    called("Stop");
    g_mode = 1;
}
EXPORT void SetPriority(std::int32_t priority) {
    called("SetPriority(" + std::to_string(priority) + ")");
}
EXPORT void SetOutputDevice(std::int32_t device, const char* fileName) {
    called("SetOutputDevice(" + std::to_string(device) + ")");
    g_device = device;
    g_outName = fileName ? fileName : "<null>";
}
EXPORT std::int32_t Play(std::int32_t start, std::int32_t end, unsigned char* endByte) {
    called("Play(" + std::to_string(start) + "," + std::to_string(end) + ")");
    g_endByte = endByte;
    // A nonzero result set by fake_set_play_result leaves the mode as it was and is returned as
    // the failure.
    if (g_playResult == 0) g_mode = 3;
    return g_playResult;
}
EXPORT void Close() {
    called("Close");
    g_mode = 0;
}
// The comma operator logs the call and then returns the fixed value.
EXPORT std::int32_t GetFrequency() { return called("GetFrequency"), 44100; }
EXPORT std::int32_t GetBitrate() { return called("GetBitrate"), 128; }
EXPORT std::int32_t GetLayer() { return called("GetLayer"), 3; }
EXPORT std::int32_t GetPlayerMode() { return called("GetPlayerMode"), g_mode; }
EXPORT std::int32_t GetCurrentPos() { return called("GetCurrentPos"), g_pos; }
EXPORT std::int32_t GetLength() { return called("GetLength"), g_length; }
EXPORT void ResetPlayerMode() { called("ResetPlayerMode"); }
#ifndef FAKE_OMIT_SEEK
EXPORT void Seek(std::int32_t) { called("Seek"); }
#endif
// Not logged: the component calls it after everything else.
EXPORT std::int32_t LastError() { return g_pending; }

// Control of the fake.
EXPORT void fake_reset() {
    // Puts back the defaults: init succeeds with 1, Play succeeds with 0, and no device has been
    // chosen (-1).
    g_log.clear();
    g_errorAfter.clear();
    g_errorCode = g_pending = 0;
    g_initResult = 1;
    g_playResult = 0;
    g_mode = g_pos = g_length = 0;
    g_endByte = nullptr;
    g_openName.clear();
    g_outName.clear();
    g_device = -1;
    g_user = nullptr;
}
EXPORT const char* fake_log() { return g_log.c_str(); }
EXPORT void fake_clear_log() { g_log.clear(); }
EXPORT void fake_fail_after(const char* call, std::int32_t code) {
    // Matched against the name part only, so "Play" matches every Play call whatever its
    // arguments.
    g_errorAfter = call;
    g_errorCode = code;
}
EXPORT void fake_set_init(std::int32_t result) { g_initResult = result; }
EXPORT void fake_set_play_result(std::int32_t result) { g_playResult = result; }
EXPORT void fake_set_position(std::int32_t pos, std::int32_t length) {
    g_pos = pos;
    g_length = length;
}
// The track runs out: the library's thread would set the end byte.
EXPORT void fake_finish() {
    // Without an earlier Play there is no end byte, and only the mode changes.
    if (g_endByte) *g_endByte = 1;
    g_mode = 4;
}
EXPORT const char* fake_open_name() { return g_openName.c_str(); }
EXPORT const char* fake_out_name() { return g_outName.c_str(); }
EXPORT std::int32_t fake_device() { return g_device; }
EXPORT void* fake_user() { return g_user; }
// `out` must have room for six pointers, filled in the order open, close, restart, read, seek,
// size.
EXPORT void fake_callbacks(void** out) {
    out[0] = reinterpret_cast<void*>(g_openStream);
    out[1] = reinterpret_cast<void*>(g_closeStream);
    out[2] = reinterpret_cast<void*>(g_restartStream);
    out[3] = reinterpret_cast<void*>(g_readStream);
    out[4] = reinterpret_cast<void*>(g_seekStream);
    out[5] = reinterpret_cast<void*>(g_sizeStream);
}
