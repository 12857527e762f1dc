#pragma once

#include <cstdint>
#include <string>

namespace soak {

// What the process holds right now, read from /proc/self.
struct ProcessStats {
    std::int64_t residentBytes = 0;
    std::int64_t heapBytes = 0;  // allocated through malloc and not freed
    int openDescriptors = 0;
    int threads = 0;
};

// Returns freed heap to the system first, so that the figure is what is in use rather than what
// the allocator keeps for later.
ProcessStats sampleProcess();

// The names of the process's threads and the targets of its descriptors, for a report.
std::string describeThreads();
std::string describeDescriptors();

}  // namespace soak
