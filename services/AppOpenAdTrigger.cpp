/*
 * Turns two application notifications into one "opened" callback through a single flag: entering
 * the foreground sets it, the next activation uses it up.
 */
#include "services/AppOpenAdTrigger.hpp"

#include <utility>

#include "platform/ui/Application.hpp"

namespace pellix {

AppOpenAdTrigger::AppOpenAdTrigger(std::function<void()> onOpen)
    : onOpen_(std::move(onOpen)), opening_(ui::Application::shared().state() != ui::ApplicationState::active) {
    auto& center = core::NotificationCenter::defaultCenter();
    foreground_ = center.addObserver(ui::applicationWillEnterForegroundNotification,
                                     [this](const core::Notification&) { opening_ = true; });
    active_ = center.addObserver(ui::applicationDidBecomeActiveNotification, [this](const core::Notification&) {
        // The flag is cleared before the callback runs, so one opening calls it once.
        if (!std::exchange(opening_, false)) return;
        if (onOpen_) onOpen_();
    });
}

}  // namespace pellix
