#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace music {

// An error of the MPEG player: a message and the library's code (0..5, or 254 for a player
// without a stream name).
class TMPEGError : public std::runtime_error {
public:
    TMPEGError(const std::string& message, std::int32_t code)
        : std::runtime_error(message), m_code(code) {}
    std::int32_t ErrorCode() const { return m_code; }

    // The error for a library code; codes outside the table get a generic text.
    static TMPEGError fromCode(std::int32_t code);

private:
    std::int32_t m_code;
};

inline constexpr std::int32_t kMpegNotLoaded = 0;
inline constexpr std::int32_t kMpegIncorrectMode = 2;
inline constexpr std::int32_t kMpegNoStream = 254;

}  // namespace music
