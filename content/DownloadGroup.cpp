/*
 * Counts running members under a mutex and holds tasks back until the count falls to zero. Each
 * enter needs its own leave, and a task goes to the main queue only after the lock is released.
 */
#include "content/DownloadGroup.hpp"

#include <mutex>
#include <vector>

#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {

struct DownloadGroup::State {
    std::mutex mutex;
    int running = 0;
    std::vector<std::function<void()>> waiting;
};

namespace {
void post(const std::shared_ptr<DownloadGroup::State>& state, std::function<void()> task) {
    // The queued task holds the state weakly, so a group gone before its turn drops the task.
    std::weak_ptr<DownloadGroup::State> weak = state;
    core::DispatchQueue::main().async([weak, task = std::move(task)] {
        if (weak.lock()) task();
    });
}
}  // namespace

DownloadGroup::DownloadGroup() : state_(std::make_shared<State>()) {}

void DownloadGroup::enter() {
    std::lock_guard lock(state_->mutex);
    ++state_->running;
}

void DownloadGroup::leave() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->running == 0) core::fatal("DownloadGroup: leave without enter");
        // Swapping empties the list under the lock, so a later round cannot post these tasks
        // again.
        if (--state_->running == 0) ready.swap(state_->waiting);
    }
    for (auto& task : ready) post(state_, std::move(task));
}

void DownloadGroup::notify(std::function<void()> task) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->running > 0) {
            state_->waiting.push_back(std::move(task));
            return;
        }
    }
    post(state_, std::move(task));
}

}  // namespace pellix
