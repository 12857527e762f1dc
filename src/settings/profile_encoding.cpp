/*
 * Converts between a settings file's bytes and the 8-bit text the profile reader parses, going by
 * the byte-order mark at the front. DecodeProfile strips or converts by that mark, and
 * EncodeProfile puts the same mark back. ProfileCanHold tells a writer beforehand whether its text
 * will survive that round trip.
 */
#include "settings/profile_encoding.h"

#include "platform/code_pages.h"

namespace settings {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

}  // namespace

std::optional<DecodedProfile> DecodeProfile(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Mark))
        return DecodedProfile{ProfileEncoding::Utf8Bom, std::string(bytes.substr(kUtf8Mark.size()))};
    if (bytes.starts_with(kUtf16LeMark)) {
        std::optional<std::string> text =
            platform::utf16ToUtf8(bytes.substr(kUtf16LeMark.size()), false);
        // A failed conversion gives nothing rather than a partial text, so the caller can refuse
        // to edit the file.
        if (!text)
            return std::nullopt;
        return DecodedProfile{ProfileEncoding::Utf16Le, std::move(*text)};
    }
    // Without a mark the bytes pass through unchanged, whatever code page they use.
    return DecodedProfile{ProfileEncoding::Bytes, std::string(bytes)};
}

std::optional<std::string> EncodeProfile(ProfileEncoding encoding, std::string_view text) {
    switch (encoding) {
        case ProfileEncoding::Bytes: return std::string(text);
        case ProfileEncoding::Utf8Bom: return std::string(kUtf8Mark) + std::string(text);
        case ProfileEncoding::Utf16Le: {
            std::optional<std::string> units = platform::utf8ToUtf16le(text);
            if (!units)
                return std::nullopt;
            return std::string(kUtf16LeMark) + *units;
        }
    }
    return std::nullopt;
}

bool ProfileCanHold(ProfileEncoding encoding, std::string_view text) {
    return encoding != ProfileEncoding::Utf16Le || platform::isValidUtf8(text);
}

}  // namespace settings
