/*
 * Converts text between encodings through iconv and guesses an encoding through uchardet. convert
 * drives one iconv descriptor over the whole input, growing the output buffer when iconv runs out
 * of room, and refuses any input that iconv cannot convert exactly. charsetToUtf8 and
 * utf8ToCharset pass only the charset name on and ignore the code page number.
 */
#include "platform/code_page_conversion.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <cerrno>
#include <memory>

#include "platform/code_pages.h"

namespace platform {
namespace {

// An iconv descriptor closed on every path out.
class Converter {
public:
    // iconv_open returns iconv_t(-1) on failure, which valid() tests before any use or close.
    Converter(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {}
    ~Converter() {
        if (valid())
            ::iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != iconv_t(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// `bytes` from one iconv encoding into another; nothing when a sequence is invalid, incomplete
// or has no equivalent.
std::optional<std::string> convert(const char* to, const char* from, std::string_view bytes) {
    Converter converter(to, from);
    if (!converter.valid())
        return std::nullopt;
    // Starts at twice the input plus 8 bytes. On E2BIG the buffer doubles, and writing resumes
    // after the bytes already written.
    std::string out(bytes.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        const std::size_t done = ::iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft);
        if (done != std::size_t(-1)) {
            // glibc counts characters it replaced instead of refusing them: no exact match.
            if (done > 0)
                return std::nullopt;
            continue;
        }
        if (errno != E2BIG)
            return std::nullopt;  // EILSEQ or an incomplete last character
        // The written length is taken before resize, since resize may move the buffer and leave
        // outPtr pointing at freed memory.
        const std::size_t used = std::size_t(outPtr - out.data());
        out.resize(out.size() * 2);
        outPtr = out.data() + used;
        outLeft = out.size() - used;
    }
    // Trims the unused tail of the buffer.
    out.resize(std::size_t(outPtr - out.data()));
    return out;
}

}  // namespace

std::optional<std::string> charsetToUtf8(std::string_view bytes, int, const char* charset) {
    return convert("UTF-8", charset, bytes);
}

std::optional<std::string> utf8ToCharset(std::string_view utf8, int, const char* charset) {
    return convert(charset, "UTF-8", utf8);
}

std::string detectCharset(std::string_view bytes) {
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(
        uchardet_new(), &uchardet_delete);
    // An empty string means no guess: the detector could not be made, refused the data, or named
    // no charset.
    if (!detector)
        return {};
    if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0)
        return {};
    uchardet_data_end(detector.get());
    const char* charset = uchardet_get_charset(detector.get());
    return charset ? std::string(charset) : std::string();
}

}  // namespace platform
