#pragma once
#include "platform/core/Parallel.hpp"

namespace pellix::test {

// Sets how many threads kernels spread across for a scope and puts the previous number back.
class ScopedWorkerCount {
public:
    explicit ScopedWorkerCount(int workers) : previous_(core::workerCount()) { core::setWorkerCount(workers); }
    ~ScopedWorkerCount() { core::setWorkerCount(previous_); }
    ScopedWorkerCount(const ScopedWorkerCount&) = delete;
    ScopedWorkerCount& operator=(const ScopedWorkerCount&) = delete;

private:
    int previous_;
};

}  // namespace pellix::test
