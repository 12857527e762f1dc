// The nineteen exports of the decoder library, each a thin call into the one player.

#include "mpegdll/mpegdll_api.h"

#ifdef _WIN32
#include "mpegdll/win32/decoder_player.h"
// Exported under their plain names by mpegdll.def.
#define MPEGDLL_EXPORT extern "C"
#else
#include "mpegdll/decoder_player.h"
// On other systems each export gets default visibility, so the host can find it by name in the
// shared object at run time.
#define MPEGDLL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// The one player is a function-local static. It is built on the first export called, with an
// initialisation C++ makes thread-safe, and destroyed at process exit, where its destructor calls
// deinit().
mpegdll::DecoderPlayer& player() {
    static mpegdll::DecoderPlayer instance;
    return instance;
}

}  // namespace

// A true init gives 1 and a false one 0, which is the low byte the host checks.
MPEGDLL_EXPORT std::int32_t init() { return player().init() ? 1 : 0; }
MPEGDLL_EXPORT void deinit() { player().deinit(); }

MPEGDLL_EXPORT void Open(const char* name, std::int32_t fromStream, MpegOpenStreamProc open,
                         MpegCloseStreamProc close, MpegRestartStreamProc restart,
                         MpegReadStreamProc read, MpegSeekStreamProc seek,
                         MpegGetStreamSizeProc size, void* user) {
    // The six callbacks and the user pointer fill StreamCallbacks in its field order, and any
    // non-zero fromStream selects stream mode.
    player().open(name, fromStream != 0, {open, close, restart, read, seek, size, user});
}

// Only the low byte counts, so 0x100 pauses and 0x101 resumes.
MPEGDLL_EXPORT void Pause(std::int32_t resume) { player().pause((resume & 0xff) != 0); }
MPEGDLL_EXPORT void Restart() { player().restart(); }
MPEGDLL_EXPORT void Stop() { player().stop(); }
MPEGDLL_EXPORT void SetPriority(std::int32_t priority) { player().setPriority(priority); }
MPEGDLL_EXPORT void SetOutputDevice(std::int32_t device, const char* fileName) {
    player().setOutputDevice(device, fileName);
}
MPEGDLL_EXPORT std::int32_t Play(std::int32_t start, std::int32_t end, unsigned char* endByte) {
    return player().play(start, end, endByte);
}
MPEGDLL_EXPORT void Close() { player().close(); }
MPEGDLL_EXPORT std::int32_t GetFrequency() { return player().frequency(); }
MPEGDLL_EXPORT std::int32_t GetBitrate() { return player().bitrate(); }
MPEGDLL_EXPORT std::int32_t GetLayer() { return player().layer(); }
MPEGDLL_EXPORT std::int32_t GetPlayerMode() { return player().playerMode(); }
MPEGDLL_EXPORT std::int32_t GetCurrentPos() { return player().currentPos(); }
MPEGDLL_EXPORT std::int32_t GetLength() { return player().length(); }
MPEGDLL_EXPORT void ResetPlayerMode() { player().resetPlayerMode(); }
MPEGDLL_EXPORT void Seek(std::int32_t position) { player().seek(position); }
MPEGDLL_EXPORT std::int32_t LastError() { return player().lastError(); }
