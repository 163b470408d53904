#pragma once
#include <future>

#include "platform/core/DispatchQueue.hpp"

namespace pellix::test {

// Holds a serial queue while alive (or until `release`): a task of its own waits there, so
// nothing queued after it runs before then.
class HeldQueue {
public:
    explicit HeldQueue(core::DispatchQueue& queue) {
        queue.async([released = released_.get_future().share()] { released.wait(); });
    }
    ~HeldQueue() { release(); }
    HeldQueue(const HeldQueue&) = delete;
    HeldQueue& operator=(const HeldQueue&) = delete;

    void release() {
        if (held_) released_.set_value();
        held_ = false;
    }

private:
    std::promise<void> released_;
    bool held_ = true;
};

}  // namespace pellix::test
