#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A private folder for the harnesses that read files by name (made once per process, on tmpfs
// when there is one), and a writer of one input into it.
inline const std::string& fuzzFolder() {
    static const std::string folder = [] {
        std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        pattern += "/imagesaver-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern + "/";
    }();
    return folder;
}

inline std::string writeFuzzFile(const std::string& name, const std::uint8_t* data,
                                 std::size_t size) {
    const std::string path = fuzzFolder() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    return path;
}
