#pragma once
// Waiting a moment before sleeping. Waking a sleeping thread costs tens of microseconds where idle
// CPUs halt (virtual machines above all), while what a thread waits for is often a moment away:
// the next task of a burst, the last chunk of a parallel loop. Yielding instead of spinning hands
// the CPU to any thread that has work.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace pellix::core {

// How long a thread that runs out of work keeps looking for more before it sleeps.
inline constexpr std::chrono::microseconds kBriefWait{100};

// Yields until `ready()` holds or `limit` has passed; answers whether it holds.
template <class Ready>
bool waitBriefly(Ready&& ready, std::chrono::microseconds limit = kBriefWait) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::yield();
    }
    return true;
}

// A worker out of work, holding `lock`: lets go of it and looks until `submitted` (a count of work
// handed in, bumped under that lock) moves or `limit` passes, then takes the lock again to look at
// the work itself.
inline void lookForWorkBriefly(std::unique_lock<std::mutex>& lock, const std::atomic<unsigned>& submitted,
                               std::chrono::microseconds limit = kBriefWait) {
    const unsigned seen = submitted.load(std::memory_order_relaxed);
    lock.unlock();
    waitBriefly([&] { return submitted.load(std::memory_order_relaxed) != seen; }, limit);
    lock.lock();
}

}  // namespace pellix::core
