#pragma once
#include <functional>
#include <memory>

#include "platform/core/NotificationCenter.hpp"

namespace pellix {

// Decides when the app "opens" for the app-open ad: at its first activation (when the trigger is
// made before the app is active), and each time it becomes active again after it was in the
// background (a minimised window restored). A window that only lost and regained focus does not
// count, or every switch between windows would show an ad. Main thread only.
class AppOpenAdTrigger {
public:
    // `onOpen` runs at each such activation (typically: ask for tracking, then try the ad).
    explicit AppOpenAdTrigger(std::function<void()> onOpen);
    AppOpenAdTrigger(const AppOpenAdTrigger&) = delete;
    AppOpenAdTrigger& operator=(const AppOpenAdTrigger&) = delete;

private:
    std::function<void()> onOpen_;
    bool opening_;  // the next activation opens the app
    std::shared_ptr<core::ObserverToken> foreground_;
    std::shared_ptr<core::ObserverToken> active_;
};

}  // namespace pellix
