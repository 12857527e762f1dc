#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dialog {

// The text of the "Readme" page.
struct ReadmeText {
    enum class Source {
        Missing,  // no readme: the page stays empty
        Utf8,     // valid UTF-8 (a byte-order mark dropped)
        SaverCodePage,  // the code page of the saver's settings file
        Utf16,    // UTF-16 with its byte-order mark, as Notepad saves "Unicode"
        Gbk,      // the Chinese code page 936 (GB2312 and its GBK extension)
        Cp1252,   // Windows-1252, the last resort that decodes every byte
        Notice,   // not shown: too large, not text, not a regular file, or unreadable
    };
    Source source = Source::Missing;
    std::string utf8;  // what the page shows
};

// Readme files above this size are not shown.
inline constexpr std::size_t kMaxReadmeBytes = 2 * 1024 * 1024;

// The file name of the readme in the data folder.
inline constexpr std::string_view kReadmeName = "readme.txt";

// Turns the bytes of a readme into text: UTF-8 when they are valid UTF-8, else the saver's
// code page `codePage` when one is given (0 for none) and they are valid in it, else GBK when
// they decode cleanly as that, else Windows-1252. Bytes that hold a zero byte, or mostly
// control characters, are no text and give a notice.
ReadmeText DecodeReadme(std::string_view bytes, int codePage = 0);

// Reads and decodes the readme at `path`. A file that is too large, not a regular file (a
// folder, a pipe: never opened in a way that waits) or unreadable gives a short notice.
ReadmeText LoadReadme(const std::string& path, std::size_t maxBytes = kMaxReadmeBytes,
                      int codePage = 0);

}  // namespace dialog
