#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.hpp"

namespace pellix {

// A storyboard of this application: screens made by identifier, one of them the initial screen.
struct Storyboard {
    using Factory = std::function<std::shared_ptr<ui::ViewController>()>;
    std::string initialIdentifier;
    std::map<std::string, Factory> screens;
};

// The storyboards the application ships, by name, and the navigation operations on the key
// window's stack. A name or identifier the application does not hold is a programming error and
// ends the program. Main thread only.
class AppStoryboard {
public:
    // What loading a storyboard of that name builds; the application registers each at start.
    static void registerStoryboard(const std::string& name, std::function<Storyboard()> loader);

    // The shared instance serving the named storyboard (none: the main storyboard), loaded once
    // per process into the shared cache.
    static AppStoryboard& load(const std::optional<std::string>& name = std::nullopt);
    // A new instance over the named storyboard, loaded once into a cache of its own.
    static std::shared_ptr<AppStoryboard> create(const std::optional<std::string>& name = std::nullopt);

    std::shared_ptr<ui::ViewController> initialViewController() const;
    std::shared_ptr<ui::ViewController> viewControllerByStoryboardID(const std::string& identifier) const;

    // The root screen of the application delegate's window (the key window's when the delegate
    // shows none): a navigation controller's visible screen, else the root screen itself.
    static ui::ViewController* visibleViewController();
    // On the root navigation stack: drops the last `replacing` screens when that leaves at least
    // one, then pushes the screen, animated. Nothing when the root is not a navigation controller.
    static void pushToLast(const std::shared_ptr<ui::ViewController>& controller, long long replacing);

private:
    std::shared_ptr<const Storyboard> internalStoryboard_;
};

}  // namespace pellix
