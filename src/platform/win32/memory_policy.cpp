#include "platform/memory_policy.h"

namespace platform {

// The Windows heap already takes blocks this large straight from the system (VirtualAlloc)
// and gives them back when they are freed.
void ReturnLargeBlocksToTheSystem() {}

}  // namespace platform
