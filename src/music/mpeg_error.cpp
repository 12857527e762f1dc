/*
 * Turns a library code into an error: codes 0..5 index the message table; any other code, negative
 * or 254 included, gets a generic text with its number.
 */
#include "music/mpeg_error.h"

#include <array>

namespace music {

TMPEGError TMPEGError::fromCode(std::int32_t code) {
    static constexpr std::array<const char*, 6> messages = {
        "MPEG library not loaded", "Internal decoder error",       "Incorrect mode",
        "Input stream error",      "Input stream is non-seekable", "Output device failure",
    };
    if (code >= 0 && code < std::int32_t(messages.size())) return {messages[code], code};
    return {"MPEG library error " + std::to_string(code), code};
}

}  // namespace music
