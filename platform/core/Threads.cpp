#include "platform/core/Threads.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace pellix::core {
namespace {
std::atomic<bool> startsRefused{false};
}  // namespace

Result<std::thread> startThread(std::function<void()> body) {
    try {
        if (startsRefused.load(std::memory_order_relaxed)) throw std::system_error(EAGAIN, std::generic_category());
        return std::thread(std::move(body));
    } catch (const std::system_error& e) {
        return Error{std::string("cannot start a thread: ") + e.code().message()};
    }
}

void lowerThisThreadsPriority() {
    // On Linux a thread has a nice value of its own. A system that refuses leaves it as it was:
    // the work is only done later than it could be.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
}

void refuseThreadStarts(bool refused) { startsRefused.store(refused, std::memory_order_relaxed); }

}  // namespace pellix::core
