#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace iconv_text {

// `text` converted by the iconv program from one charset into another ("CP1251",
// "UTF-16LE"), as a user makes such files; throws when iconv refuses.
inline std::string converted(std::string_view text, const std::string& to,
                             const std::string& from = "UTF-8") {
    char in[] = "/tmp/imagesaver-iconv-XXXXXX";
    const int fd = ::mkstemp(in);
    if (fd < 0)
        throw std::runtime_error("no temporary file");
    ::close(fd);
    std::ofstream(in, std::ios::binary) << text;
    const std::string out = std::string(in) + ".out";
    const std::string command =
        "iconv -f " + from + " -t " + to + " '" + in + "' > '" + out + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    std::ifstream result(out, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>()};
    ::unlink(in);
    ::unlink(out.c_str());
    if (status != 0)
        throw std::runtime_error("iconv refused the text for " + to);
    return bytes;
}

}  // namespace iconv_text
