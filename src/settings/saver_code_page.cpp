/*
 * Picks the code page in which a settings file's 8-bit text is read and converts text between that
 * code page and UTF-8. ChooseCodePage tries its rules in a fixed order and returns the code page
 * with a sentence giving the reason. The conversion and lookup functions all read the global
 * SaverCodePage at call time, so their results follow whatever it holds when they run.
 */
#include "settings/saver_code_page.h"

#include <algorithm>

#include "platform/code_pages.h"
#include "platform/file_system.h"
#include "settings/profile_file.h"

namespace settings {

// Holds the default until something assigns it; each converter below reads it on every call.
int SaverCodePage = platform::kDefaultCodePage;

namespace {

// uchardet's probers for the multi-byte code pages decide only after they have seen enough
// text, and a settings file holds a few names: the text is handed over again until there is
// about a kilobyte of it.
constexpr std::size_t kDetectorBytes = 1024;
// Caps the copies, so a very short text stays short: a 3-byte text becomes 64 copies, 192 bytes,
// not a kilobyte.
constexpr int kMaxRepeats = 64;

// A 100-byte text is appended to until it reaches 1024 bytes, which takes 11 copies and gives 1100
// bytes; an empty text stays empty.
std::string detectorInput(std::string_view text) {
    std::string input(text);
    for (int i = 1; i < kMaxRepeats && input.size() < kDetectorBytes; ++i) input += text;
    return input;
}

}  // namespace

// A setting that names no known code page is not dropped silently: its text goes into every later
// reason through `ignored`.
CodePageChoice ChooseCodePage(const ProfileFile& file) {
    const std::string setting = file.readString(kCodePageSection, kCodePageKey, "");
    if (!setting.empty()) {
        if (const std::optional<int> named = platform::codePageNamed(setting))
            return {*named, "the setting [Set] CodePage=" + setting + " names it"};
    }
    const std::string ignored =
        setting.empty() ? std::string()
                        : " ([Set] CodePage=" + setting + " names no code page this saver reads)";
    // A UTF-16LE file's lines are held as UTF-8, so its text is UTF-8 whatever a detector might
    // say.
    if (file.encoding() == ProfileEncoding::Utf16Le)
        return {platform::kUtf8CodePage, "the file is UTF-16 (it starts with its byte-order mark)" +
                                             ignored};
    const std::string text = file.text();
    // Plain ASCII is also valid UTF-8; the check only picks the wording of the reason.
    if (platform::isValidUtf8(text)) {
        const bool ascii = std::all_of(text.begin(), text.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        return {platform::kUtf8CodePage,
                (ascii ? "the file's text is plain ASCII, which UTF-8 reads as it stands"
                       : "the whole file is valid UTF-8") +
                    ignored};
    }
    const std::string charset = platform::detectCharset(detectorInput(text));
    const std::optional<int> detected = platform::codePageNamed(charset);
    // A detected UTF-8 is passed over because valid UTF-8 has already returned above, and a
    // candidate must convert the whole text or the default is taken.
    if (detected && *detected != platform::kUtf8CodePage &&
        platform::codePageToUtf8(text, *detected)) {
        return {*detected, "the file is not valid UTF-8, and uchardet reads its text as " +
                               charset + ignored};
    }
    // The reason tells apart three failures: no charset found, a code page the bytes do not fit,
    // and a name that is no code page.
    return {platform::kDefaultCodePage,
            "the file is not valid UTF-8 and uchardet " +
                (charset.empty() ? std::string("finds no code page in it")
                                 : "reads it as " + charset + ", which " +
                                       (detected ? "its bytes do not fit"
                                                 : "is no Windows code page")) +
                ", so the default is taken" + ignored};
}

// When the conversion fails, the original bytes come back unchanged.
std::string SaverTextToUtf8(std::string_view text) {
    std::optional<std::string> utf8 = platform::codePageToUtf8(text, SaverCodePage);
    return utf8 ? std::move(*utf8) : std::string(text);
}

std::optional<std::string> SaverTextFromUtf8(std::string_view utf8) {
    return platform::utf8ToCodePage(utf8, SaverCodePage);
}

std::string FileNameText(std::string_view name) {
    // A name that is already valid UTF-8, ASCII included, is shown as it stands.
    return platform::isValidUtf8(name) ? std::string(name) : SaverTextToUtf8(name);
}

std::optional<std::string> ReadPictureValue(const ProfileFile& file, std::string_view section,
                                            std::string_view name) {
    if (std::optional<std::string> value = file.readValue(section, name))
        return value;
    // The second lookup runs only when the code-page form differs from the name; a name with a
    // character the code page lacks gets no second lookup.
    if (const std::optional<std::string> key = SaverTextFromUtf8(name); key && *key != name)
        return file.readValue(section, *key);
    return std::nullopt;
}

std::string NativeFileName(std::string_view path) {
    // The raw bytes are tried first, and the UTF-8 reading only when no file has them as its name.
    if (platform::fileExists(std::string(path)))
        return std::string(path);
    if (const std::optional<std::string> utf8 = platform::codePageToUtf8(path, SaverCodePage);
        utf8 && *utf8 != path && platform::fileExists(*utf8)) {
        return *utf8;
    }
    return std::string(path);
}

}  // namespace settings
