/*
 * Wraps one named dispatch queue; the other functions reach it through `queue()`, so waiting,
 * queued and in-place work share the same order.
 */
#include "platform/filters/ProcessingQueue.hpp"

namespace pellix::filters {

core::DispatchQueue& ProcessingQueue::queue() { return core::DispatchQueue::named("pellix.filters.processing"); }

void ProcessingQueue::runSynchronously(const core::Task& task) {
    if (isCurrent()) task();
    else queue().sync(task);
}

void ProcessingQueue::runAsynchronously(core::Task task) { queue().async(std::move(task)); }

bool ProcessingQueue::isCurrent() { return queue().isCurrent(); }

}  // namespace pellix::filters
