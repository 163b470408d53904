#pragma once
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/core/Result.hpp"

namespace pellix::core {

// Starts a thread running `body`; when the system refuses one (out of memory under `ulimit -v`, or
// of threads), an error that says so in its words.
Result<std::thread> startThread(std::function<void()> body);

// Makes the calling thread's work background work: when the CPUs are busy, the threads of normal
// priority (the window's drawing among them) go first. For a thread of its own; it stays so.
void lowerThisThreadsPriority();

// For tests: while set, every start is refused as the system refuses one when it runs out.
void refuseThreadStarts(bool refused);

// Thrown where work cannot go on without a thread of its own (a queue's worker): the job that
// needed it ends with this message instead of the process aborting.
class ThreadNotStarted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What `work` answers, worked out on a thread of its own beside the caller's work; when no thread
// can be started, on the caller's thread when it asks for the answer. Either way the same answer.
// Waits for the thread when dropped unasked, as `work` may use what the caller holds.
template <class Answer>
class Alongside {
public:
    template <class Work>
    explicit Alongside(Work work) {
        auto task = std::make_shared<std::packaged_task<Answer()>>(std::move(work));
        answer_ = task->get_future();
        if (auto started = startThread([task] { (*task)(); })) thread_ = std::move(started).value();
        else deferred_ = std::move(task);
    }
    ~Alongside() {
        if (thread_.joinable()) thread_.join();
    }
    Alongside(const Alongside&) = delete;
    Alongside& operator=(const Alongside&) = delete;

    Answer get() {
        if (deferred_) std::exchange(deferred_, nullptr)->operator()();
        return answer_.get();
    }

private:
    std::future<Answer> answer_;
    std::shared_ptr<std::packaged_task<Answer()>> deferred_;
    std::thread thread_;
};

template <class Work>
Alongside(Work) -> Alongside<std::invoke_result_t<Work&>>;

}  // namespace pellix::core
