#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "platform/core/Result.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

// A storyboard of this application: screens made by identifier, one of them the initial screen.
struct Storyboard {
    using Factory = std::function<std::shared_ptr<ui::ViewController>()>;
    std::string initialIdentifier;
    std::map<std::string, Factory> screens;
};

// The storyboards the application ships, by name, and the navigation operations on the key
// window's stack. Each entry point registers the storyboards its screens need. Loading a name or
// identifier the application does not hold ends the program; `screen` answers an error instead,
// for the screens a user's action reaches. Main thread only.
class AppStoryboard {
public:
    // What loading a storyboard of that name builds; the application registers each at start.
    static void registerStoryboard(const std::string& name, std::function<Storyboard()> loader);
    // Forgets every registered storyboard and every one loaded: the process holds no screens.
    static void unregisterAll();

    // The shared instance serving the named storyboard (none: the main storyboard), loaded once
    // per process into the shared cache.
    static AppStoryboard& load(const std::optional<std::string>& name = std::nullopt);
    // A new instance over the named storyboard, loaded once into a cache of its own.
    static std::shared_ptr<AppStoryboard> create(const std::optional<std::string>& name = std::nullopt);
    // A new screen of the named storyboard (loaded as `load` loads it), or an error naming the
    // storyboard or identifier that is missing.
    static core::Result<std::shared_ptr<ui::ViewController>> screen(const std::string& name, const std::string& identifier);

    std::shared_ptr<ui::ViewController> initialViewController() const;
    std::shared_ptr<ui::ViewController> viewControllerByStoryboardID(const std::string& identifier) const;
    // The screen whose storyboard identifier is the class's own name (without its namespace).
    template <class Controller>
    std::shared_ptr<Controller> viewControllerByType() const {
        return std::dynamic_pointer_cast<Controller>(viewControllerByStoryboardID(className(typeid(Controller))));
    }
    // A class's name as written in its declaration, without namespaces.
    static std::string className(const std::type_info& type);

    // The root screen of the application delegate's window (the key window's when the delegate
    // shows none): a navigation controller's visible screen, a tab bar controller's selected
    // screen, else the root screen itself.
    static ui::ViewController* visibleViewController();
    // Shows the screen from the visible screen, as that screen's place asks (pushed on its
    // navigation stack, else presented). Nothing without a window.
    static void showViewController(const std::shared_ptr<ui::ViewController>& controller, const ui::Responder* sender);
    // On the root navigation stack: the screen takes the top screen's place, animated. Nothing
    // when the root is not a navigation controller.
    static void pushToLast(const std::shared_ptr<ui::ViewController>& controller, const ui::Responder* sender);
    // On the root navigation stack: drops the last `replacing` screens when that leaves at least
    // one, then pushes the screen, animated. Nothing when the root is not a navigation controller.
    static void pushToLast(const std::shared_ptr<ui::ViewController>& controller, long long replacing);
    // Presents the screen over the visible screen's context, animated; `completion` runs once it
    // is shown. Nothing without a window.
    static void showModalViewController(const std::shared_ptr<ui::ViewController>& controller,
                                        std::function<void()> completion = {});

private:
    std::shared_ptr<const Storyboard> internalStoryboard_;
};

}  // namespace pellix
