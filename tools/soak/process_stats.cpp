#include "process_stats.h"

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    const struct mallinfo2 heap = ::mallinfo2();
    stats.heapBytes = std::int64_t(heap.uordblks + heap.hblkhd);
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

std::string describeThreads() {
    std::string names;
    DIR* dir = ::opendir("/proc/self/task");
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string file = std::string("/proc/self/task/") + entry->d_name + "/comm";
        if (FILE* comm = std::fopen(file.c_str(), "r")) {
            char name[64] = {};
            if (std::fgets(name, sizeof name, comm)) {
                name[std::strcspn(name, "\n")] = '\0';
                names += names.empty() ? name : std::string(", ") + name;
            }
            std::fclose(comm);
        }
    }
    ::closedir(dir);
    return names;
}

std::string describeDescriptors() {
    std::string targets;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return targets;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == ::dirfd(dir))
            continue;
        char target[256] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0)
            targets += targets.empty() ? target : std::string(", ") + target;
    }
    ::closedir(dir);
    return targets;
}

}  // namespace soak
