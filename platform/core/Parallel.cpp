#include "platform/core/Parallel.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/BriefWait.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/CpuAllowance.hpp"
#include "platform/core/Threads.hpp"

namespace pellix::core {
namespace {

struct Job {
    const std::function<void(int, int)>* body;
    int begin, total, chunks;
    // Every taker bumps these: a line of their own keeps them from evicting the fields above.
    alignas(64) std::atomic<int> next{0};
    alignas(64) std::atomic<int> finished{0};
    std::mutex mutex;
    std::condition_variable done;

    // Takes chunks until none is left.
    void work() {
        int mine = 0;
        for (int i = next.fetch_add(1, std::memory_order_relaxed); i < chunks;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            (*body)(begin + bound(i), begin + bound(i + 1));
            ++mine;
        }
        if (mine && finished.fetch_add(mine, std::memory_order_acq_rel) + mine == chunks) {
            std::lock_guard lock(mutex);
            done.notify_one();
        }
    }

    // Chunk edges spread the range evenly, so no chunk is shorter than total / chunks.
    int bound(int i) const { return static_cast<int>(static_cast<long long>(total) * i / chunks); }

    void wait() {
        // The last chunks are usually a moment from done.
        if (waitBriefly([&] { return finished.load(std::memory_order_acquire) == chunks; })) return;
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return finished.load(std::memory_order_acquire) == chunks; });
    }
};

thread_local bool insideParallelBody = false;

class Pool {
public:
    void submit(const std::shared_ptr<Job>& job, int helpers) {
        {
            std::lock_guard lock(mutex_);
            // Threads are started as the worker count first asks for them. Those the system
            // refuses are asked for again next time; meanwhile the threads there are (none: the
            // calling thread alone) take the same chunks.
            while (static_cast<int>(threads_.size()) < helpers) {
                auto started = startThread([this] { loop(); });
                if (!started) {
                    warnOnce(started.error());
                    break;
                }
                threads_.push_back(std::move(started).value());
            }
            helpers = std::min(helpers, static_cast<int>(threads_.size()));
            for (int i = 0; i < helpers; ++i) jobs_.push_back(job);
            submitted_.fetch_add(1, std::memory_order_relaxed);
        }
        // Wake only as many as can help; the others keep sleeping.
        for (int i = 0; i < helpers; ++i) wake_.notify_one();
    }

private:
    void warnOnce(const std::string& why) {
        if (std::exchange(warned_, true)) return;
        log(LogLevel::warning, "pellix: parallel work runs on " + std::to_string(threads_.size() + 1) +
                                   " thread(s), " + why);
    }

    void loop() {
        insideParallelBody = true;
        while (true) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex_);
                // Parallel loops tend to come in runs: look for the next one before sleeping.
                if (jobs_.empty()) lookForWorkBriefly(lock, submitted_);
                wake_.wait(lock, [&] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job->work();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> jobs_;
    // Counts submissions, for a worker's look before it sleeps, read without the lock.
    std::atomic<unsigned> submitted_{0};
    std::vector<std::thread> threads_;
    bool warned_ = false;
};

Pool& pool() {
    // Lives for the process: its threads sleep when idle and are never joined.
    static Pool* p = new Pool;
    return *p;
}

// What `setWorkerCount` set; 0 until then.
std::atomic<int> chosenWorkerCount{0};

// Where loops are cut does not depend on how many workers take part: with one worker the calling
// thread runs the same chunks in turn. A kernel whose pixels depend on where its range is cut (a
// band filter reading past its band, a sum per chunk) then gives the same bytes with any number
// of workers. Eight chunks a worker on eight cores.
constexpr int kMostChunks = 64;

}  // namespace

int workerCount() {
    if (const int chosen = chosenWorkerCount.load(std::memory_order_relaxed)) return chosen;
    static const int count = workerCountFor(currentCpuAllowance(), std::getenv("PELLIX_THREADS"));
    return count;
}

void setWorkerCount(int workers) { chosenWorkerCount.store(std::max(1, workers), std::memory_order_relaxed); }

int rowGrainFor(long long width) { return static_cast<int>(std::max(1LL, 16384 / std::max(1LL, width))); }

void parallelFor(int begin, int end, int grain, const std::function<void(int, int)>& body) {
    if (end <= begin) return;
    grain = std::max(1, grain);
    const int total = end - begin;
    if (total / grain < 2 || insideParallelBody) {
        body(begin, end);
        return;
    }
    // Several chunks per worker keep cores busy when rows cost unequal amounts or another process
    // takes part of a core; never a chunk shorter than the grain.
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->begin = begin;
    job->total = total;
    job->chunks = std::min(total / grain, kMostChunks);
    if (const int workers = workerCount(); workers > 1) pool().submit(job, std::min(workers - 1, job->chunks - 1));
    // The calling thread takes its share rather than waiting.
    insideParallelBody = true;
    job->work();
    insideParallelBody = false;
    job->wait();
}

}  // namespace pellix::core
