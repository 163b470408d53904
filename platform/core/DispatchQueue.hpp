#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace pellix::core {

using Task = std::function<void()>;

// A serial queue of tasks. The main queue is drained by the run loop on the main thread;
// every other queue has a worker thread of its own (core::ThreadNotStarted when the system refuses it).
class DispatchQueue {
public:
    // The main queue, drained on the process's first thread.
    static DispatchQueue& main();
    // A shared serial queue for background work that needs no order of its own.
    static DispatchQueue& global();
    // A named serial queue, one per label for the whole process; its worker ends with the
    // process's background work (see BackgroundWork.hpp).
    static DispatchQueue& named(const std::string& label);

    explicit DispatchQueue(std::string label, bool isMain = false);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const { return label_; }
    void async(Task task);
    // Runs after the given seconds on the current clock (main queue) or the system clock.
    void asyncAfter(double seconds, Task task);
    // Runs the task on this queue and waits; runs in place when already on this queue.
    // From another thread, the main queue runs it only when the main thread pumps.
    void sync(const Task& task);
    bool isCurrent() const;

    // Ends the worker for good (not the main queue's): the tasks not started are dropped at once,
    // but for those a caller waits for (`sync`), which run after the task in hand; returns once
    // they are done. From then on a task handed in is dropped, and a synchronous one runs on the
    // caller once the worker is gone.
    void end();

    // What wakes the main thread from a host's wait for events when work for it comes from
    // another thread (a task for the main queue, something to draw); none: the host wakes by
    // itself now and then. Callable from any thread.
    static void setMainWaker(std::function<void()> waker);
    static void wakeMain();

    // Main queue only (the run loop's side).
    bool runReadyTasks();               // runs what is due now; true when anything ran
    double nextDueTime() const;         // earliest pending time, or infinity
    bool waitForWork(double untilClockTime);  // waits for a task to arrive (system clock only)

private:
    struct Pending {
        Task task;
        bool awaited;  // a caller waits for it (`sync`)
    };

    // Queues the task; false when the queue has ended (an awaited task is then not queued once
    // the worker is gone, other tasks as soon as the end began).
    bool enqueue(Task& task, bool awaited);
    void workerLoop();

    std::string label_;
    bool isMain_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending> ready_;
    std::multimap<double, Task> delayed_;
    bool stopping_ = false;  // being destroyed: the ready tasks run first
    bool ending_ = false;    // ended: only the awaited tasks still run
    bool workerGone_ = false;
    // Counts tasks handed in, for the worker's look before it sleeps, read without the lock.
    std::atomic<unsigned> submitted_{0};
    std::thread worker_;
};

bool isMainThread();

// The main run loop; tests pump it.
class RunLoop {
public:
    // Runs due main-queue tasks until none is left (tasks due later are left waiting).
    static void runUntilIdle();
    // Runs the main queue for the given seconds of the current clock; a manual clock is stepped
    // to each due task, the system clock is waited on.
    static void runFor(double seconds);
    // Runs the main queue until the predicate holds or the seconds (system time) pass.
    static bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 30);
};

}  // namespace pellix::core
