/*
 * Sets process-wide limits of malloc through mallopt; setting these thresholds by hand also turns
 * off the allocator's own adjusting of them.
 */
#include "platform/core/FreedMemory.hpp"

#include <malloc.h>

#include <algorithm>
#include <climits>

#include "platform/core/Parallel.hpp"

namespace pellix::core {

void keepFreedMemory() {
    mallopt(M_MMAP_THRESHOLD, 8 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
}

void oneArenaPerCore() { mallopt(M_ARENA_MAX, std::max(1, workerCount())); }

}  // namespace pellix::core
