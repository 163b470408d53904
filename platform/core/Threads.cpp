#include "platform/core/Threads.hpp"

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

void refuseThreadStarts(bool refused) { startsRefused.store(refused, std::memory_order_relaxed); }

}  // namespace pellix::core
