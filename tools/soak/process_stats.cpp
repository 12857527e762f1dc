#include "process_stats.h"

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace soak {
namespace {

int countEntries(const char* folder) {
    DIR* dir = ::opendir(folder);
    if (!dir)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(dir);
    return count;
}

}  // namespace

ProcessStats sampleProcess() {
    ::malloc_trim(0);
    ProcessStats stats;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        long size = 0, resident = 0;
        if (std::fscanf(statm, "%ld %ld", &size, &resident) == 2)
            stats.residentBytes = std::int64_t(resident) * ::sysconf(_SC_PAGESIZE);
        std::fclose(statm);
    }
    // The folder listing itself holds one descriptor while it counts.
    stats.openDescriptors = countEntries("/proc/self/fd") - 1;
    stats.threads = countEntries("/proc/self/task");
    return stats;
}

}  // namespace soak
