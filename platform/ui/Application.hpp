#pragma once
#include <memory>
#include <vector>

namespace pellix::ui {

class Window;
class Application;

// Notifications the application posts on the default centre as its state changes.
inline constexpr const char* applicationDidFinishLaunchingNotification = "ApplicationDidFinishLaunchingNotification";
inline constexpr const char* applicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
inline constexpr const char* applicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
inline constexpr const char* applicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
inline constexpr const char* applicationWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
inline constexpr const char* applicationWillTerminateNotification = "ApplicationWillTerminateNotification";

enum class ApplicationState { inactive, active, background };

// The application's side of its life cycle; each call comes before the matching notification.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // The window the delegate shows, if any.
    virtual std::shared_ptr<Window> window() const { return nullptr; }
    virtual void applicationDidFinishLaunching(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
};

// The one application object: its delegate, its windows and its state. Hosts drive the state from
// the window system (focus, minimise, close). Main thread only.
class Application {
public:
    static Application& shared();

    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    ApplicationState state() const { return state_; }

    // Life cycle, from hosts. A step that is already the state does nothing; a step that needs another
    // first takes it first (becoming active from the background enters the foreground before).
    void finishLaunching();
    void becomeActive();
    void resignActive();
    void enterBackground();
    void terminate();

    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> keyWindow() const;
    void makeKey(const std::shared_ptr<Window>& window);
    void removeWindow(const Window* window);

    // New touches are dropped while any begin is not yet matched by an end.
    void beginIgnoringInteractionEvents() { ++ignoring_; }
    void endIgnoringInteractionEvents() {
        if (ignoring_ > 0) --ignoring_;
    }
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

private:
    void enterForeground();

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<std::weak_ptr<Window>> windows_;
    std::weak_ptr<Window> key_;
    ApplicationState state_ = ApplicationState::inactive;
    bool launched_ = false;
    int ignoring_ = 0;
};

}  // namespace pellix::ui
