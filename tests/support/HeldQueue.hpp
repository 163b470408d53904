#pragma once
#include <future>

#include "platform/core/DispatchQueue.hpp"

namespace pellix::test {

// What other threads wait at until it opens (at the latest when it goes).
class Gate {
public:
    Gate() = default;
    ~Gate() { open(); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    std::shared_future<void> opening() const { return opening_; }
    void open() {
        if (!open_) opened_.set_value();
        open_ = true;
    }

private:
    std::promise<void> opened_;
    std::shared_future<void> opening_ = opened_.get_future().share();
    bool open_ = false;
};

// Signals once the last of the tasks holding it is gone: run, or dropped by their queue.
struct TasksGone {
    std::promise<void> gone;
    ~TasksGone() { gone.set_value(); }
};

// Holds a serial queue while alive (or until `release`): a task of its own waits there, so
// nothing queued after it runs before then.
class HeldQueue {
public:
    explicit HeldQueue(core::DispatchQueue& queue) {
        queue.async([opening = gate_.opening()] { opening.wait(); });
    }

    void release() { gate_.open(); }

private:
    Gate gate_;
};

}  // namespace pellix::test
