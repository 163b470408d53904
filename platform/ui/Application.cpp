/*
 * Moves the application through its life cycle and keeps track of its windows. Each transition
 * tells the delegate first and then posts a notification with the application as its object.
 * Transitions chain so that no step is skipped: becoming active finishes launching and leaves the
 * background first, and entering the background resigns active first. Windows are held weakly, so
 * listing or showing them here does not keep them alive.
 */
#include "platform/ui/Application.hpp"

#include <algorithm>

#include "platform/core/ApplicationNotifications.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::ui {
namespace {
void post(const char* name, Application& app) { core::NotificationCenter::defaultCenter().post(name, &app); }
}  // namespace

Application& Application::shared() {
    // Allocated once and never deleted, so code that runs during static destruction can still
    // reach it.
    static Application* app = new Application();
    return *app;
}

void Application::finishLaunching() {
    if (launched_) return;
    // Set before the delegate is called, so a call back into becomeActive from there does not
    // launch twice.
    launched_ = true;
    if (delegate_) delegate_->applicationDidFinishLaunching(*this);
    post(applicationDidFinishLaunchingNotification, *this);
}

void Application::becomeActive() {
    if (state_ == ApplicationState::active) return;
    finishLaunching();
    if (state_ == ApplicationState::background) enterForeground();
    state_ = ApplicationState::active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    post(applicationDidBecomeActiveNotification, *this);
}

void Application::resignActive() {
    if (state_ != ApplicationState::active) return;
    if (delegate_) delegate_->applicationWillResignActive(*this);
    post(applicationWillResignActiveNotification, *this);
    // Changes only after the callbacks, so whoever handles the coming change still sees the active
    // state.
    state_ = ApplicationState::inactive;
}

void Application::enterBackground() {
    if (state_ == ApplicationState::background) return;
    // Does nothing when already inactive, so the resign callbacks are not sent twice.
    resignActive();
    state_ = ApplicationState::background;
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    post(applicationDidEnterBackgroundNotification, *this);
    // The project store and the mask editor save on the core layer's name of the same moment.
    post(core::applicationDidEnterBackgroundNotification, *this);
}

// Does not check the state itself; becomeActive calls it only when coming from the background. The
// state is inactive before the callbacks run, and becomeActive raises it to active afterwards.
void Application::enterForeground() {
    state_ = ApplicationState::inactive;
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    post(applicationWillEnterForegroundNotification, *this);
}

void Application::terminate() {
    resignActive();
    if (delegate_) delegate_->applicationWillTerminate(*this);
    post(applicationWillTerminateNotification, *this);
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (const auto& w : windows_)
        if (auto window = w.lock()) out.push_back(window);
    return out;
}

std::shared_ptr<Window> Application::keyWindow() const { return key_.lock(); }

// Erasing before appending keeps each window in the list once and moves the newest key window to
// the end, so windows() lists it last. Windows that no longer exist are dropped on the way.
void Application::makeKey(const std::shared_ptr<Window>& window) {
    if (!window) return;
    std::erase_if(windows_, [&](const auto& w) { return w.expired() || w.lock() == window; });
    windows_.push_back(window);
    key_ = window;
}

// Takes a raw pointer, used only for comparison. Expired entries go as well, so a window already
// being destroyed, whose weak references no longer lock, is still cleared out.
void Application::removeWindow(const Window* window) {
    std::erase_if(windows_, [&](const auto& w) {
        auto locked = w.lock();
        return !locked || locked.get() == window;
    });
}

}  // namespace pellix::ui
