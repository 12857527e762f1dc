#pragma once

namespace platform {

// Large blocks (picture bitmaps, decoder buffers) come straight from the system and go back to
// it when freed. By default the C library raises its threshold for that after the first large
// block is freed, and later pictures of changing sizes then pile up in its heap, where freed
// memory is seldom given back: a saver that runs for hours would hold the memory of its
// largest pictures long after they are gone. Call once at start.
void ReturnLargeBlocksToTheSystem();

}  // namespace platform
