#pragma once

#include <cstdint>

namespace soak {

// What the process holds right now, read from /proc/self.
struct ProcessStats {
    std::int64_t residentBytes = 0;
    int openDescriptors = 0;
    int threads = 0;
};

// Returns freed heap to the system first, so that the figure is what is in use rather than what
// the allocator keeps for later.
ProcessStats sampleProcess();

}  // namespace soak
