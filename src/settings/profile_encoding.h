#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace settings {

// How a settings file is stored on disk. The profile reader works on 8-bit lines; this is the
// boundary between them and the file's bytes.
enum class ProfileEncoding {
    Bytes,    // 8-bit text as it stands (UTF-8 or a Windows code page), no byte-order mark
    Utf8Bom,  // 8-bit text after a UTF-8 byte-order mark
    Utf16Le,  // UTF-16LE after its byte-order mark (Notepad's "Unicode"); the lines hold UTF-8
};

struct DecodedProfile {
    ProfileEncoding encoding = ProfileEncoding::Bytes;
    std::string text;
};

// The file's 8-bit text; nothing for a UTF-16LE file that is no valid UTF-16 (an odd length, a
// lone surrogate), which cannot be written back unchanged and so must not be touched.
std::optional<DecodedProfile> DecodeProfile(std::string_view bytes);

// The bytes of a file in `encoding` holding `text`, mark included; nothing when the text
// cannot be stored that way (UTF-16LE needs valid UTF-8).
std::optional<std::string> EncodeProfile(ProfileEncoding encoding, std::string_view text);

// Whether `text` can go into a file of `encoding`.
bool ProfileCanHold(ProfileEncoding encoding, std::string_view text);

}  // namespace settings
