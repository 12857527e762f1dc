// Any bytes as a web shortcut (.url) in a folder of its own: the address read is the file's
// "URL" value of section "InternetShortcut", never empty, on one line.
#include <cstdint>
#include <cstdlib>

#include "fuzz_file.h"
#include "settings/media_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        const std::string f = fuzzFolder() + "shortcuts/";
        mkdir(f.c_str(), 0700);
        return f;
    }();
    writeFuzzFile("shortcuts/link.url", data, size);
    settings::StringList list;
    settings::AddUrlShortcuts(folder, list);
    if (list.size() > 1)
        std::abort();
    for (const std::string& url : list) {
        if (url.empty() || url.find('\n') != std::string::npos)
            std::abort();
    }
    return 0;
}
