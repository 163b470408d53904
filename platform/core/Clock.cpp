/*
 * Keeps the process's current clock in one shared pointer, loaded and stored atomically, beside a
 * counter of replacements. The scoped manual clock goes through the same setter, and its end
 * installs a new system clock.
 */
#include "platform/core/Clock.hpp"

#include <atomic>
#include <chrono>

namespace pellix::core {
namespace {
std::shared_ptr<Clock>& installed() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
std::atomic<unsigned> replacements{0};
}  // namespace

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Clock& Clock::current() { return *std::atomic_load(&installed()); }

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
    if (!clock) clock = std::make_shared<SystemClock>();
    std::atomic_store(&installed(), std::move(clock));
    // Counted after the store, so a thread that reads the new generation also finds the new clock.
    replacements.fetch_add(1, std::memory_order_acq_rel);
}

unsigned Clock::generation() { return replacements.load(std::memory_order_acquire); }

ScopedManualClock::ScopedManualClock() : clock_(std::make_shared<ManualClock>(1000.0)) {
    Clock::setCurrent(clock_);
}

ScopedManualClock::~ScopedManualClock() { Clock::setCurrent(nullptr); }

}  // namespace pellix::core
