#include "platform/core/BackgroundWork.hpp"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/Console.hpp"

namespace pellix::core {
namespace {

struct Worker {
    std::function<void()> end;
    pid_t process;  // the one whose thread the worker is
};

struct Workers {
    std::mutex mutex;
    std::vector<Worker> running;
    bool ended = false;
};

Workers& workers() {
    // Never destroyed: the exit's end runs among the static objects' destructors.
    static auto* all = new Workers;
    return *all;
}

}  // namespace

void addBackgroundWorker(std::function<void()> end) {
    auto& all = workers();
    {
        std::lock_guard lock(all.mutex);
        if (!all.ended) {
            all.running.push_back({std::move(end), ::getpid()});
            // Registered again with each worker, so that the end comes before every static object
            // made so far goes (the exit runs its handlers and destructors latest first).
            if (std::atexit(endBackgroundWork) != 0)
                log(LogLevel::warning, "pellix: a worker's end could not be registered for the program's exit");
            return;
        }
    }
    end();
}

void endBackgroundWork() {
    auto& all = workers();
    std::vector<Worker> ending;
    {
        std::lock_guard lock(all.mutex);
        all.ended = true;
        ending.swap(all.running);
    }
    const pid_t self = ::getpid();
    for (auto worker = ending.rbegin(); worker != ending.rend(); ++worker)
        if (worker->process == self) worker->end();
}

}  // namespace pellix::core
