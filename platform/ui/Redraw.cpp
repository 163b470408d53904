#include "platform/ui/Redraw.hpp"

#include <atomic>
#include <mutex>

#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"

namespace pellix::ui {
namespace {
std::atomic<bool> needed{true};
// The end of the latest animation, on the clock it was timed by.
std::mutex animationMutex;
double animatingUntil = 0;
unsigned animationClock = 0;
}  // namespace

void Redraw::setNeeded() {
    // A picture presented from another thread wakes the host that waits for events to draw it.
    if (!needed.exchange(true, std::memory_order_acq_rel) && !core::isMainThread()) core::DispatchQueue::wakeMain();
}
bool Redraw::isNeeded() { return needed.load(std::memory_order_acquire); }
bool Redraw::take() { return needed.exchange(false, std::memory_order_acq_rel); }

void Redraw::animateUntil(double clockTime) {
    {
        const unsigned clock = core::Clock::generation();
        std::lock_guard lock(animationMutex);
        if (clock != animationClock || clockTime > animatingUntil) animatingUntil = clockTime;
        animationClock = clock;
    }
    setNeeded();
}

bool Redraw::isAnimating(double clockTime) {
    const unsigned clock = core::Clock::generation();
    std::lock_guard lock(animationMutex);
    return clock == animationClock && clockTime < animatingUntil;
}

}  // namespace pellix::ui
