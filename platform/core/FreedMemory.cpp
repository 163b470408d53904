#include "platform/core/FreedMemory.hpp"

#include <malloc.h>

#include <climits>

namespace pellix::core {

void keepFreedMemory() {
    mallopt(M_MMAP_THRESHOLD, 8 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
}

}  // namespace pellix::core
