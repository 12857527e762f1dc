/*
 * Samples what the process holds, reading /proc/self and the allocator's counters, and lists
 * thread names and descriptor targets for a report. Every count and list walks a /proc folder
 * through forEachEntry, which also hands over the listing's own descriptor so that callers can
 * leave it out.
 */
#include "process_stats.h"

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "raster/pixel_allocator.h"

namespace soak {
namespace {

// Calls visit(name, listing descriptor) for each entry of a folder but "." and ".."; false when
// the folder cannot be opened.
template <typename Visit>
bool forEachEntry(const char* folder, Visit visit) {
    DIR* dir = ::opendir(folder);
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        // Any name starting with '.' is skipped, which drops "." and ".." since /proc's entries
        // are numeric.
        if (entry->d_name[0] != '.')
            visit(entry->d_name, ::dirfd(dir));
    }
    ::closedir(dir);
    return true;
}

int countEntries(const char* folder) {
    int count = 0;
    // -1 when the folder cannot be opened.
    return forEachEntry(folder, [&](const char*, int) { ++count; }) ? count : -1;
}

void appendListed(std::string& list, const char* item) {
    // The first item goes in bare; later ones get a ", " before them.
    list += list.empty() ? item : std::string(", ") + item;
}

}  // namespace

ProcessStats sampleProcess() {
    // Memory in use, not what the allocators keep for reuse.
    raster::releaseSparePixels();
    ::malloc_trim(0);
    ProcessStats stats;
    const struct mallinfo2 heap = ::mallinfo2();
    // Bytes handed out from the arenas plus those in separately mapped blocks.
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
    forEachEntry("/proc/self/task", [&](const char* task, int) {
        const std::string file = std::string("/proc/self/task/") + task + "/comm";
        if (FILE* comm = std::fopen(file.c_str(), "r")) {
            char name[64] = {};
            if (std::fgets(name, sizeof name, comm)) {
                // comm ends in a newline; cut it there.
                name[std::strcspn(name, "\n")] = '\0';
                appendListed(names, name);
            }
            std::fclose(comm);
        }
    });
    return names;
}

std::string describeDescriptors() {
    std::string targets;
    forEachEntry("/proc/self/fd", [&](const char* fd, int listing) {
        // Leaves out the descriptor of the listing being read.
        if (std::atoi(fd) == listing)
            return;
        char target[256] = {};
        const std::string link = std::string("/proc/self/fd/") + fd;
        // readlink writes no terminator: the zeroed buffer and the byte held back keep the target
        // terminated.
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0)
            appendListed(targets, target);
    });
    return targets;
}

}  // namespace soak
