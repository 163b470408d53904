/*
 * Compares the clock with the last tap to delay a failure, and drops outdated delayed calls
 * through a shared counter.
 */
#include "foundation/RetryShowing.hpp"

#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"

namespace pellix {

RetryShowing::~RetryShowing() { cancel(); }

void RetryShowing::tapped() {
    cancel();
    tappedAt_ = core::Clock::current().now();
}

void RetryShowing::showFailure(std::function<void()> show) {
    cancel();
    const double left = tappedAt_ ? *tappedAt_ + minimumSeconds - core::Clock::current().now() : 0;
    if (left <= 0) return show();
    // The closure owns the counter too, so the comparison stays valid after this object is
    // destroyed.
    core::DispatchQueue::main().asyncAfter(left, [generation = generation_, held = *generation_, show = std::move(show)] {
        if (*generation == held) show();
    });
}

void RetryShowing::cancel() { ++*generation_; }

}  // namespace pellix
