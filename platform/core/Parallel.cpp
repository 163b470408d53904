#include "platform/core/Parallel.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pellix::core {
namespace {

struct Job {
    const std::function<void(int, int)>* body;
    int begin, end, chunk, chunks;
    std::atomic<int> next{0};
    std::atomic<int> finished{0};
    std::mutex mutex;
    std::condition_variable done;

    // Takes chunks until none is left; true when this call finished the last one.
    void work() {
        int mine = 0;
        for (int i = next.fetch_add(1); i < chunks; i = next.fetch_add(1)) {
            const int b = begin + i * chunk;
            (*body)(b, std::min(end, b + chunk));
            ++mine;
        }
        if (mine && finished.fetch_add(mine) + mine == chunks) {
            std::lock_guard lock(mutex);
            done.notify_all();
        }
    }
};

thread_local bool insideParallelBody = false;

class Pool {
public:
    explicit Pool(int threads) {
        for (int i = 0; i < threads; ++i)
            threads_.emplace_back([this] { loop(); });
    }

    void submit(const std::shared_ptr<Job>& job, int helpers) {
        {
            std::lock_guard lock(mutex_);
            for (int i = 0; i < helpers; ++i) jobs_.push_back(job);
        }
        wake_.notify_all();
    }

private:
    void loop() {
        insideParallelBody = true;
        while (true) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex_);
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
    std::vector<std::thread> threads_;
};

Pool& pool() {
    // Lives for the process: its threads sleep when idle and are never joined.
    static Pool* p = new Pool(workerCount() - 1);
    return *p;
}

}  // namespace

int workerCount() {
    static const int count = [] {
        if (const char* env = std::getenv("PELLIX_THREADS")) {
            const int n = std::atoi(env);
            if (n > 0) return n;
        }
        return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    }();
    return count;
}

void parallelFor(int begin, int end, int grain, const std::function<void(int, int)>& body) {
    if (end <= begin) return;
    grain = std::max(1, grain);
    const int total = end - begin;
    const int workers = workerCount();
    if (workers == 1 || total <= grain || insideParallelBody) {
        body(begin, end);
        return;
    }
    // A few chunks per worker keeps cores busy when rows cost unequal amounts.
    const int chunks = std::min((total + grain - 1) / grain, workers * 4);
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->begin = begin;
    job->end = end;
    job->chunk = (total + chunks - 1) / chunks;
    job->chunks = (total + job->chunk - 1) / job->chunk;
    pool().submit(job, std::min(workers - 1, job->chunks - 1));
    insideParallelBody = true;
    job->work();
    insideParallelBody = false;
    std::unique_lock lock(job->mutex);
    job->done.wait(lock, [&] { return job->finished.load() == job->chunks; });
}

}  // namespace pellix::core
