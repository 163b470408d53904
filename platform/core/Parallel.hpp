#pragma once
#include <functional>

namespace pellix::core {

// Number of threads kernels spread across: the CPUs this process may use (its affinity mask and
// cgroup CPU quota), or PELLIX_THREADS, or what `setWorkerCount` set.
int workerCount();
// Sets the number of threads kernels spread across from now on (at least one), as PELLIX_THREADS
// does for a whole run; loops already running keep theirs.
void setWorkerCount(int workers);

// Calls body(begin, end) on sub-ranges of [begin, end) across all cores and returns when all
// are done. Ranges are at least `grain` long, so a range shorter than two grains runs whole on
// the calling thread; otherwise the calling thread takes a share too. The sub-ranges depend on
// begin, end and grain alone, never on the number of workers, so neither do the results. Safe to
// call from several threads at once and from inside a body (nested calls run inline).
void parallelFor(int begin, int end, int grain, const std::function<void(int, int)>& body);

// A row grain for rows of `width` elements: about 16 K elements a range, at least one row.
int rowGrainFor(long long width);

}  // namespace pellix::core
