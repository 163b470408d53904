#pragma once

namespace pellix::core {

// From now on memory the process frees is kept for its next allocations instead of going back to
// the system: blocks up to 8 MB (a photo-sized picture of the picker's size) come from the heap,
// and the heap is not trimmed. Memory new from the system costs a page fault on the first touch
// of every page, which for a photo-sized picture costs many times what filling it does; work that
// makes and drops such pictures all the time gains the most. Larger blocks keep mappings of their
// own: kept in the heap, those of 2048-pixel pictures raised the peak memory of large photos.
// Memory is not given back after a peak: call it once the peak is past.
void keepFreedMemory();

// One heap arena per core the process may run on, from now on: more threads than cores never
// allocate all at once, and every arena of its own keeps what its threads freed, which raised the
// peak memory of a group photo's masks by a sixth on two cores. Called before threads start.
void oneArenaPerCore();

}  // namespace pellix::core
