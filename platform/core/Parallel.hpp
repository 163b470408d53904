#pragma once
#include <functional>

namespace pellix::core {

// Number of worker threads kernels spread across (all cores, or PELLIX_THREADS).
int workerCount();

// Calls body(begin, end) on sub-ranges of [begin, end) across all cores and returns when all
// are done. Ranges are at least `grain` long; the calling thread works too. Safe to call from
// several threads at once and from inside a body (nested calls run inline).
void parallelFor(int begin, int end, int grain, const std::function<void(int, int)>& body);

}  // namespace pellix::core
