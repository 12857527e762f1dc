#pragma once

// The calling contract of the MP3 decoder library (libmpegdll.so, the Linux form of
// "mpegdll.dll"): nineteen C exports, loaded at run time by name. The player component and the
// library both build on these types; the component never links the library.
//
// Positions and lengths are in milliseconds of audio. Every call sets the error that "LastError"
// returns next: 0 no error, 1 internal decoder error, 2 incorrect mode, 3 input stream error,
// 4 input stream non-seekable, 5 output device failure.

#include <cstdint>

extern "C" {

// Stream-mode callbacks: each gets the user data handed to "Open" first.
using MpegOpenStreamProc = void (*)(void* user, bool* nonseekable, void** context);
using MpegCloseStreamProc = void (*)(void* user, void* context);
using MpegRestartStreamProc = void (*)(void* user, void* context, bool* res);
using MpegReadStreamProc = void (*)(void* user, void* context, void* buffer, std::uint32_t toRead,
                                    std::uint32_t* read, bool* res);
// moveMethod: 0 from the start, 1 from the current position, 2 from the end.
using MpegSeekStreamProc = void (*)(void* user, void* context, std::int32_t distance,
                                    std::uint32_t moveMethod, std::int32_t* res);
using MpegGetStreamSizeProc = void (*)(void* user, void* context, std::int32_t* res);

using MpegInitProc = std::int32_t (*)();  // low byte 0 = failure
using MpegDeinitProc = void (*)();
using MpegOpenProc = void (*)(const char* name, std::int32_t fromStream, MpegOpenStreamProc,
                              MpegCloseStreamProc, MpegRestartStreamProc, MpegReadStreamProc,
                              MpegSeekStreamProc, MpegGetStreamSizeProc, void* user);
using MpegPauseProc = void (*)(std::int32_t resume);  // low byte 0 pauses, 1 resumes
using MpegVoidProc = void (*)();                      // Restart, Stop, Close, ResetPlayerMode
using MpegSetPriorityProc = void (*)(std::int32_t priority);  // -15..15
using MpegSetOutputDeviceProc = void (*)(std::int32_t device, const char* fileName);
// start and end in milliseconds (end 0 = to the end); the library sets *endByte non-zero,
// atomically, when playback has run out. Non-zero result = failure.
using MpegPlayProc = std::int32_t (*)(std::int32_t start, std::int32_t end, unsigned char* endByte);
using MpegIntProc = std::int32_t (*)();  // GetFrequency ... GetLength, LastError
using MpegSeekProc = void (*)(std::int32_t position);

}  // extern "C"

namespace mpegdll {

// Device codes of "SetOutputDevice".
inline constexpr std::int32_t kDefaultAudioDevice = 0;
inline constexpr std::int32_t kPcmFileDevice = 2;

// Results of "GetPlayerMode".
inline constexpr std::int32_t kModeClosed = 0;
inline constexpr std::int32_t kModeStopped = 1;  // opened, not playing
inline constexpr std::int32_t kModePaused = 2;
inline constexpr std::int32_t kModePlaying = 3;
inline constexpr std::int32_t kModeEnded = 4;  // ran to its end

// The file name of the library: the platform's form of "mpegdll.dll".
#ifdef _WIN32
inline constexpr const char* kLibraryFileName = "mpegdll.dll";
#else
inline constexpr const char* kLibraryFileName = "libmpegdll.so";
#endif

}  // namespace mpegdll
