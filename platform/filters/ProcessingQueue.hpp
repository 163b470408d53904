#pragma once
#include "platform/core/DispatchQueue.hpp"

namespace pellix::filters {

// The framework's one serial queue: frames are processed on it, whichever thread asks, so filter
// chains driven from several threads never run at once.
class ProcessingQueue {
public:
    static core::DispatchQueue& queue();
    // Runs the task on the queue and waits; runs it in place when already on the queue (a target
    // that waits for the queue while a frame reaches it would otherwise wait for itself).
    static void runSynchronously(const core::Task& task);
    static void runAsynchronously(core::Task task);
    static bool isCurrent();
};

}  // namespace pellix::filters
