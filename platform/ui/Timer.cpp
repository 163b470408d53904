#include "platform/ui/Timer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"

namespace pellix::ui {

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Action action) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(action));
    timer->scheduleAt(core::Clock::current().now() + timer->interval_);
    return timer;
}

Timer::Timer(double interval, bool repeats, Action action)
    // A repeating timer of no interval would keep the run loop from ever going idle.
    : interval_(std::max(interval, repeats ? 1e-4 : 0.0)), repeats_(repeats), action_(std::move(action)) {}

void Timer::invalidate() {
    valid_ = false;
    ++generation_;
    action_ = nullptr;  // what the action holds goes now, not when the queued turn runs
}

void Timer::scheduleAt(double clockTime) {
    nextFire_ = clockTime;
    const auto generation = ++generation_;
    const double delay = clockTime - core::Clock::current().now();
    // The queued turn keeps the timer: the run loop owns a scheduled timer.
    core::DispatchQueue::main().asyncAfter(delay, [self = shared_from_this(), generation] {
        if (!self->valid_ || self->generation_ != generation) return;
        const double due = self->nextFire_;
        if (self->repeats_) {
            const double now = core::Clock::current().now();
            double next = due + self->interval_;
            if (next <= now) next = due + self->interval_ * (std::floor((now - due) / self->interval_) + 1);
            self->scheduleAt(next);
        }
        self->fire();
    });
}

void Timer::fire() {
    if (!valid_) return;
    auto action = action_;  // the action may invalidate the timer while it runs
    if (action) action(*this);
    if (!repeats_) invalidate();
}

}  // namespace pellix::ui
