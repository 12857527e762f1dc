/*
 * Turns the bytes of the readme into UTF-8 for the Readme page, or into a short notice when the
 * file cannot or should not be shown. LoadReadme reads at most maxBytes through
 * platform::readRegularFile and maps each status to a result. Only a successful read reaches
 * DecodeReadme, which checks for UTF-16 byte-order marks first and then tries a fixed order of
 * encodings, each only after looksLikeText accepts the bytes.
 */
#include "dialog/readme_text.h"

#include <optional>

#include "platform/code_pages.h"
#include "platform/file_system.h"

namespace dialog {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

ReadmeText notice(std::string text) {
    return {ReadmeText::Source::Notice, std::move(text)};
}

ReadmeText notText() {
    return notice("The readme file does not hold plain text, so it is not shown.");
}

// Text may hold tabs, line and page breaks and a DOS end-of-file mark; a zero byte, or control
// characters making up more than a tenth of the bytes, mark a file of another kind.
bool looksLikeText(std::string_view bytes) {
    std::size_t controls = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0)
            return false;
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != '\v' &&
            b != 0x1A) {
            ++controls;
        }
    }
    // For example, 100 bytes with 10 counted control bytes pass (100 ≤ 100), while 11 fail; empty
    // input passes.
    return controls * 10 <= bytes.size();
}

}  // namespace

ReadmeText DecodeReadme(std::string_view bytes, int codePage) {
    using Source = ReadmeText::Source;
    // For UTF-16, the text check runs on the converted UTF-8, so a zero byte there is a decoded
    // NUL character.
    const bool littleEndian = bytes.starts_with(kUtf16LeMark);
    if (littleEndian || bytes.starts_with(kUtf16BeMark)) {
        std::optional<std::string> text = platform::utf16ToUtf8(bytes.substr(2), !littleEndian);
        if (!text || !looksLikeText(*text))
            return notText();
        return {Source::Utf16, std::move(*text)};
    }
    // The UTF-8 mark is dropped before the checks, so it never reaches the page.
    if (bytes.starts_with(kUtf8Mark))
        bytes.remove_prefix(kUtf8Mark.size());
    if (!looksLikeText(bytes))
        return notText();
    // Valid UTF-8 wins over any code page, so plain ASCII always reports Utf8.
    if (platform::isValidUtf8(bytes))
        return {Source::Utf8, std::string(bytes)};
    // A code page of 0 or UTF-8 adds nothing here, because UTF-8 was already tried.
    if (codePage != 0 && codePage != platform::kUtf8CodePage) {
        if (std::optional<std::string> text = platform::codePageToUtf8(bytes, codePage))
            return {Source::SaverCodePage, std::move(*text)};
    }
    if (std::optional<std::string> text = platform::gbkToUtf8(bytes))
        return {Source::Gbk, std::move(*text)};
    // Windows-1252 always decodes, so bytes that pass looksLikeText always end as text.
    return {Source::Cp1252, platform::cp1252ToUtf8(bytes)};
}

ReadmeText LoadReadme(const std::string& path, std::size_t maxBytes, int codePage) {
    using Status = platform::BoundedFileContents::Status;
    const platform::BoundedFileContents file = platform::readRegularFile(path, maxBytes);
    switch (file.status) {
        case Status::Read:
            return DecodeReadme(file.bytes, codePage);
        case Status::Missing:
            // A missing file gives an empty Missing result, which leaves the page empty.
            return {};
        case Status::NotRegular:
            return notice("The readme is not a regular file, so it is not shown.");
        case Status::TooLarge:
            // The size is rounded up to whole kilobytes; for example, 2097153 bytes shows as 2049
            // KB.
            return notice("The readme file is too large to show (" +
                          std::to_string((file.size + 1023) / 1024) + " KB).");
        case Status::Unreadable:
            // Unreadable falls through to the general notice after the switch.
            break;
    }
    return notice("The readme file could not be read.");
}

}  // namespace dialog
