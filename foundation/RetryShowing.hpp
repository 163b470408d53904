#pragma once
#include <functional>
#include <memory>
#include <optional>

namespace pellix {

// Keeps what a tap on a failure shows while it tries again (a spinner) in sight long enough to be
// seen: a server that refuses the connection answers within the frame, and the failure coming
// straight back made the tap look as if it had done nothing. A failure shown within
// `minimumSeconds` of the tap waits for them; one shown later, or with no tap, shows at once.
// Main thread only; times on the current clock.
class RetryShowing {
public:
    static constexpr double minimumSeconds = 1;

    RetryShowing() = default;
    ~RetryShowing();
    RetryShowing(const RetryShowing&) = delete;
    RetryShowing& operator=(const RetryShowing&) = delete;

    // A tap tries again from now.
    void tapped();
    // Runs `show` now or, within the time after a tap, once it has passed; a failure held back
    // before gives way to it.
    void showFailure(std::function<void()> show);
    // A failure held back is not shown (the view has moved on).
    void cancel();

private:
    std::optional<double> tappedAt_;
    // Counts what held failures wait for: one whose count has moved on is dropped.
    std::shared_ptr<unsigned> generation_ = std::make_shared<unsigned>(0);
};

}  // namespace pellix
