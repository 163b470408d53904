#include "platform/core/DispatchQueue.hpp"

#include <chrono>
#include <limits>
#include <utility>

#include "platform/core/BackgroundWork.hpp"
#include "platform/core/BriefWait.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/Threads.hpp"

namespace pellix::core {
namespace {
// How long a worker looks for its next task before it sleeps: a caller's synchronous tasks follow
// each other within microseconds, and a longer look would take a CPU from the threads at work.
constexpr std::chrono::microseconds kNextTaskWait{20};

// Static initialisation runs on the process's first thread: that is the main thread.
const std::thread::id mainThreadId = std::this_thread::get_id();
thread_local const DispatchQueue* currentQueue = nullptr;

double systemNow() {
    // Never destroyed: worker threads may still wait on delayed tasks while the process exits.
    static const SystemClock* clock = new SystemClock;
    return clock->now();
}
}  // namespace

bool isMainThread() { return std::this_thread::get_id() == mainThreadId; }

DispatchQueue& DispatchQueue::main() {
    static DispatchQueue* queue = new DispatchQueue("main", true);
    return *queue;
}

DispatchQueue& DispatchQueue::global() { return named("pellix.global"); }

DispatchQueue& DispatchQueue::named(const std::string& label) {
    static std::mutex registryMutex;
    // Queues live for the whole process: what is handed to one as the process ends (from a static
    // object's destructor) finds it ended, not destroyed.
    static auto* registry = new std::map<std::string, DispatchQueue*>;
    std::lock_guard lock(registryMutex);
    auto& slot = (*registry)[label];
    if (!slot) {
        auto* queue = slot = new DispatchQueue(label);
        addBackgroundWorker([queue] { queue->end(); });
    }
    return *slot;
}

DispatchQueue::DispatchQueue(std::string label, bool isMain) : label_(std::move(label)), isMain_(isMain) {
    if (isMain_) return;
    // A serial queue's tasks need its thread: without one, what waits for them cannot go on.
    auto started = startThread([this] { workerLoop(); });
    if (!started) throw ThreadNotStarted(started.error());
    worker_ = std::move(started).value();
}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

namespace main_waker {
std::mutex mutex;
std::function<void()>& slot() {
    static auto* waker = new std::function<void()>;
    return *waker;
}
}  // namespace main_waker

void DispatchQueue::setMainWaker(std::function<void()> waker) {
    std::lock_guard lock(main_waker::mutex);
    main_waker::slot() = std::move(waker);
}

void DispatchQueue::wakeMain() {
    std::lock_guard lock(main_waker::mutex);
    if (const auto& waker = main_waker::slot()) waker();
}

bool DispatchQueue::enqueue(Task& task, bool awaited) {
    std::lock_guard lock(mutex_);
    if (awaited ? workerGone_ : ending_) return false;
    ready_.push_back({std::move(task), awaited});
    submitted_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void DispatchQueue::async(Task task) {
    // A task dropped by an ended queue goes as this returns, outside the queue's lock.
    if (!enqueue(task, false)) return;
    wake_.notify_all();
    if (isMain_ && !isMainThread()) wakeMain();
}

void DispatchQueue::asyncAfter(double seconds, Task task) {
    const double now = isMain_ ? Clock::current().now() : systemNow();
    {
        std::lock_guard lock(mutex_);
        if (ending_) return;
        delayed_.emplace(now + std::max(0.0, seconds), std::move(task));
        submitted_.fetch_add(1, std::memory_order_relaxed);
    }
    wake_.notify_all();
    if (isMain_ && !isMainThread()) wakeMain();
}

bool DispatchQueue::isCurrent() const {
    return isMain_ ? isMainThread() : currentQueue == this;
}

void DispatchQueue::sync(const Task& task) {
    if (isCurrent()) {
        task();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    Task signalling = [&] {
        task();
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_all();
    };
    // Once an ended queue's worker is gone, nothing of the queue runs beside the caller.
    if (!enqueue(signalling, true)) {
        task();
        return;
    }
    wake_.notify_all();
    if (isMain_ && !isMainThread()) wakeMain();
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

void DispatchQueue::end() {
    {
        // Dropped at once, outside the lock (what they hold may hand work to queues as it goes).
        std::deque<Pending> dropped;
        std::multimap<double, Task> droppedLater;
        std::lock_guard lock(mutex_);
        ending_ = true;
        for (auto& pending : std::exchange(ready_, {}))
            (pending.awaited ? ready_ : dropped).push_back(std::move(pending));
        droppedLater.swap(delayed_);
    }
    wake_.notify_all();
    // Ended from its own task (the program exiting there), the worker ends with the process.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

bool DispatchQueue::runReadyTasks() {
    std::deque<Pending> batch;
    {
        std::lock_guard lock(mutex_);
        const double now = isMain_ ? Clock::current().now() : systemNow();
        while (!delayed_.empty() && delayed_.begin()->first <= now) {
            ready_.push_back({std::move(delayed_.begin()->second), false});
            delayed_.erase(delayed_.begin());
        }
        batch.swap(ready_);
    }
    const DispatchQueue* previous = currentQueue;
    currentQueue = this;
    for (auto& pending : batch) pending.task();
    currentQueue = previous;
    return !batch.empty();
}

double DispatchQueue::nextDueTime() const {
    std::lock_guard lock(mutex_);
    if (!ready_.empty()) return -std::numeric_limits<double>::infinity();
    return delayed_.empty() ? std::numeric_limits<double>::infinity() : delayed_.begin()->first;
}

bool DispatchQueue::waitForWork(double untilClockTime) {
    std::unique_lock lock(mutex_);
    const double now = systemNow();
    const double until = std::min(untilClockTime, delayed_.empty() ? untilClockTime : delayed_.begin()->first);
    if (!ready_.empty()) return true;
    if (until <= now) return false;
    const auto wait = std::chrono::duration<double>(std::min(until - now, 3600.0));
    wake_.wait_for(lock, wait, [&] { return !ready_.empty(); });
    return !ready_.empty();
}

void DispatchQueue::workerLoop() {
    currentQueue = this;
    std::unique_lock lock(mutex_);
    bool lookedBriefly = false;
    while (true) {
        if (!ready_.empty()) {
            Task task = std::move(ready_.front().task);
            ready_.pop_front();
            lock.unlock();
            task();
            lock.lock();
            lookedBriefly = false;
            continue;
        }
        if (!delayed_.empty() && delayed_.begin()->first <= systemNow()) {
            ready_.push_back({std::move(delayed_.begin()->second), false});
            delayed_.erase(delayed_.begin());
            continue;
        }
        if (stopping_ || ending_) {
            workerGone_ = true;
            return;
        }
        if (!lookedBriefly) {
            // A task often follows another closely (a caller's run of synchronous tasks).
            lookedBriefly = true;
            lookForWorkBriefly(lock, submitted_, kNextTaskWait);
            continue;
        }
        if (delayed_.empty()) {
            wake_.wait(lock);
        } else {
            const double wait = delayed_.begin()->first - systemNow();
            wake_.wait_for(lock, std::chrono::duration<double>(std::max(0.0, wait)));
        }
    }
}

void RunLoop::runUntilIdle() {
    auto& main = DispatchQueue::main();
    while (main.runReadyTasks()) {
    }
}

void RunLoop::runFor(double seconds) {
    auto& main = DispatchQueue::main();
    Clock& clock = Clock::current();
    const double end = clock.now() + seconds;
    if (clock.isManual()) {
        auto& manual = static_cast<ManualClock&>(clock);
        while (true) {
            runUntilIdle();
            const double next = main.nextDueTime();
            if (next > end) break;
            if (next > manual.now()) manual.set(next);
        }
        manual.set(end);
        runUntilIdle();
        return;
    }
    while (clock.now() < end) {
        runUntilIdle();
        main.waitForWork(std::min(end, main.nextDueTime()));
    }
    runUntilIdle();
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    auto& main = DispatchQueue::main();
    const double end = systemNow() + timeoutSeconds;
    while (true) {
        runUntilIdle();
        if (done()) return true;
        const double now = systemNow();
        if (now >= end) return false;
        main.waitForWork(std::min(end, now + 0.01));
    }
}

}  // namespace pellix::core
