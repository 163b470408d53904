#pragma once
// Waiting a moment before sleeping. Waking a sleeping thread costs tens of microseconds where idle
// CPUs halt (virtual machines above all), while what a thread waits for is often a moment away:
// the next task of a burst, the last chunk of a parallel loop. Yielding instead of spinning hands
// the CPU to any thread that has work.
#include <chrono>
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

}  // namespace pellix::core
