#pragma once
#include <atomic>
#include <memory>

namespace pellix::core {

// Seconds on a monotonic time line. The main run loop, timers and animations read the
// current clock, so tests can swap in a ManualClock and step time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    virtual bool isManual() const { return false; }

    static Clock& current();
    // Replaces the process clock; null goes back to the system clock.
    static void setCurrent(std::shared_ptr<Clock> clock);
    // Changes each time the clock is replaced: times read from an earlier clock mean nothing on
    // the current one.
    static unsigned generation();
};

class SystemClock final : public Clock {
public:
    double now() const override;
};

// Stepped by its owner; other threads may read it (a transfer times its stalls by it).
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0) : now_(start) {}
    double now() const override { return now_.load(std::memory_order_acquire); }
    bool isManual() const override { return true; }
    void advance(double seconds) { now_.store(now() + seconds, std::memory_order_release); }
    void set(double t) { now_.store(t, std::memory_order_release); }

private:
    std::atomic<double> now_;
};

// Installs a manual clock for a scope (tests).
class ScopedManualClock {
public:
    ScopedManualClock();
    ~ScopedManualClock();
    ManualClock& clock() { return *clock_; }

private:
    std::shared_ptr<ManualClock> clock_;
};

}  // namespace pellix::core
