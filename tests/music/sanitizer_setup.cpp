// Under LeakSanitizer: the sound libraries below us keep process-wide caches (ALSA's parsed
// configuration, PulseAudio's client state, GStreamer's registry and type system) that are never
// freed by design. They are kept loaded, so that their allocations are attributed to them rather
// than to an unloaded module, and suppressed by library name. Our own code is not suppressed.

#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libasound.so\n"
           "leak:libpulse.so\n"
           "leak:libpulsecommon\n"
           "leak:output_alsa.so\n"
           "leak:output_pulse.so\n"
           "leak:libgstreamer-1.0.so\n"
           "leak:libgstbase-1.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libfluidsynth.so\n"
           "leak:libQt6Multimedia.so\n"
           // A plugin string whose stack is cut off (no frame pointers there); we never
           // call vasprintf.
           "leak:__vasprintf_internal\n";
}

namespace {

const bool kSoundLibrariesKept = [] {
    for (const char* name : {"libasound.so.2", "libpulse.so.0",
                             "/usr/lib/x86_64-linux-gnu/mpg123/output_alsa.so",
                             "/usr/lib/x86_64-linux-gnu/mpg123/output_pulse.so"}) {
        dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
    return true;
}();

}  // namespace
