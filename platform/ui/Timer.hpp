#pragma once
#include <functional>
#include <memory>

namespace pellix::ui {

// A timer on the main run loop, on the current clock (a manual clock in tests). The run loop
// keeps a scheduled timer until it is invalidated (or, not repeating, has fired); its action holds
// only what it captures, so an owner that invalidates the timer when it goes is never kept alive
// by it. A repeating timer fires on its own beat: a late turn does not shift later fires, and
// fires missed by more than one interval are dropped, not caught up. Main thread only.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Action = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Action action);

    void invalidate();
    bool isValid() const { return valid_; }
    double timeInterval() const { return interval_; }
    // Fires now (the beat is not changed); a timer that does not repeat is then invalidated.
    void fire();

    Timer(double interval, bool repeats, Action action);

private:
    void scheduleAt(double clockTime);

    double interval_;
    bool repeats_;
    Action action_;
    bool valid_ = true;
    double nextFire_ = 0;
    unsigned long long generation_ = 0;
};

}  // namespace pellix::ui
