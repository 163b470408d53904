#pragma once

namespace pellix::core {

// From now on memory the process frees is kept for its next allocations instead of going back to
// the system: large blocks come from the heap (below 32 MB) and the heap is not trimmed. Memory
// new from the system costs a page fault on the first touch of every page, which for a photo-sized
// picture costs many times what filling it does; work that makes and drops such pictures all the
// time gains the most. Memory is then not given back after a peak: call it once the peak is past.
void keepFreedMemory();

}  // namespace pellix::core
