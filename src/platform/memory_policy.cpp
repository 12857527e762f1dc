#include "platform/memory_policy.h"

#include <malloc.h>

namespace platform {

void ReturnLargeBlocksToTheSystem() {
    // A fixed threshold turns off the C library's own adjustment of it.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

}  // namespace platform
