/*
 * Builds screens from registered storyboards and moves them on and off the current window. A
 * registered loader runs when its name is first requested, and its result stays in one of two
 * caches: one shared by `load` and `screen`, the other used by `create`. Loaders must therefore be
 * registered before the first request for their name. The navigation operations start from the
 * root controller of the delegate's or key window, and do nothing when the controller they need is
 * absent.
 */
#include "foundation/AppStoryboard.hpp"

#include <cxxabi.h>

#include <cstdlib>

#include "foundation/AppInfo.hpp"
#include "foundation/WindowHelpers.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/TabBarController.hpp"
#include "platform/ui/Window.hpp"

namespace pellix {

namespace app_storyboard {
using Cache = std::map<std::string, std::shared_ptr<const Storyboard>>;

// A function-local static is built on first use, so registration works even from another file's
// static initialisation.
std::map<std::string, std::function<Storyboard()>>& loaders() {
    static std::map<std::string, std::function<Storyboard()>> registered;
    return registered;
}
// The shared instance's storyboards, and those of the instances `create` makes.
Cache& sharedCache() {
    static Cache cache;
    return cache;
}
Cache& createdCache() {
    static Cache cache;
    return cache;
}

// Shared lookup behind the fatal and the error-returning paths. Without a name, the key is the
// main storyboard's name from AppInfo. The cache is asked before the loaders, so a hit needs no
// loader, while a miss runs the loader and stores its result. A missing loader stores nothing, so
// the same name can succeed once it has been registered.
core::Result<std::shared_ptr<const Storyboard>> cached(Cache& cache, const std::optional<std::string>& name) {
    const std::string key = name ? *name : AppInfo::defaultStoryboardName();
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    const auto loader = loaders().find(key);
    if (loader == loaders().end()) return core::Error{"Could not find a storyboard named '" + key + "'"};
    auto storyboard = std::make_shared<const Storyboard>(loader->second());
    cache.emplace(key, storyboard);
    return storyboard;
}

// The dereference at the end relies on `core::fatal` ending the program, as there is no storyboard
// to return after an error.
std::shared_ptr<const Storyboard> mustLoad(Cache& cache, const std::optional<std::string>& name) {
    auto storyboard = cached(cache, name);
    if (!storyboard) core::fatal(storyboard.error());
    return *storyboard;
}

std::string missingIdentifier(const std::string& identifier) {
    return "Storyboard doesn't contain a view controller with identifier '" + identifier + "'";
}

// Falls back to the key window in two cases: no delegate is set, or the delegate has no window.
std::shared_ptr<ui::Window> delegateWindow() {
    std::shared_ptr<ui::Window> window;
    if (const auto& delegate = ui::Application::shared().delegate()) window = delegate->window();
    return window ? window : currentKeyWindow();
}

// A missing window, a missing root and a root of another type all give null; the cast of a null
// root is itself null. The result is a bare pointer, so it does not keep the controller alive for
// the caller.
ui::NavigationController* rootNavigation() {
    const auto window = delegateWindow();
    return window ? dynamic_cast<ui::NavigationController*>(window->rootViewController().get()) : nullptr;
}
}  // namespace app_storyboard

// Registering a name again replaces its loader, but a storyboard already cached under that name
// stays in use until `unregisterAll`.
void AppStoryboard::registerStoryboard(const std::string& name, std::function<Storyboard()> loader) {
    app_storyboard::loaders()[name] = std::move(loader);
}

// Both caches must go together with the loaders, because a cached storyboard would still be found
// without its loader. Instances from `create` keep their own storyboard through their shared
// pointer.
void AppStoryboard::unregisterAll() {
    app_storyboard::loaders().clear();
    app_storyboard::sharedCache().clear();
    app_storyboard::createdCache().clear();
}

// There is one shared object, and each call points it at the requested storyboard. A reference
// kept from an earlier call therefore serves the storyboard loaded last; take the screens needed
// before loading another name.
AppStoryboard& AppStoryboard::load(const std::optional<std::string>& name) {
    static AppStoryboard shared;
    shared.internalStoryboard_ = app_storyboard::mustLoad(app_storyboard::sharedCache(), name);
    return shared;
}

// Each call makes a separate instance, so a later `load` or `create` does not change its
// storyboard. Instances for the same name share one cached `Storyboard`.
std::shared_ptr<AppStoryboard> AppStoryboard::create(const std::optional<std::string>& name) {
    auto instance = std::make_shared<AppStoryboard>();
    instance->internalStoryboard_ = app_storyboard::mustLoad(app_storyboard::createdCache(), name);
    return instance;
}

// Uses the cache directly instead of calling `load`, so the shared instance keeps its current
// storyboard and a missing name comes back as an error.
core::Result<std::shared_ptr<ui::ViewController>> AppStoryboard::screen(const std::string& name,
                                                                        const std::string& identifier) {
    const auto storyboard = app_storyboard::cached(app_storyboard::sharedCache(), name);
    if (!storyboard) return core::Error{storyboard.error()};
    const auto found = (*storyboard)->screens.find(identifier);
    if (found == (*storyboard)->screens.end()) return core::Error{app_storyboard::missingIdentifier(identifier)};
    return found->second();
}

// Goes through the identifier lookup, so an initial identifier that is not among the screens is
// fatal too.
std::shared_ptr<ui::ViewController> AppStoryboard::initialViewController() const {
    return viewControllerByStoryboardID(internalStoryboard_->initialIdentifier);
}

// The factory runs on each call, so what is cached is the recipe for a screen, not the screen.
std::shared_ptr<ui::ViewController> AppStoryboard::viewControllerByStoryboardID(const std::string& identifier) const {
    const auto found = internalStoryboard_->screens.find(identifier);
    if (found == internalStoryboard_->screens.end()) core::fatal(app_storyboard::missingIdentifier(identifier));
    return found->second();
}

std::string AppStoryboard::className(const std::type_info& type) {
    int status = 0;
    // The demangler allocates the text with malloc, so it is copied into `name` and then released
    // with `free`, which accepts null. If demangling fails, the raw type name is used.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // In "pellix::ui::Slider" the last "::" is at position 10, so the first 12 characters go and
    // "Slider" remains.
    if (const auto last = name.rfind("::"); last != std::string::npos) name.erase(0, last + 2);
    return name;
}

// Looks one level into the root: a navigation controller inside a selected tab is returned as it
// is, not searched for its own visible screen.
ui::ViewController* AppStoryboard::visibleViewController() {
    const auto window = app_storyboard::delegateWindow();
    if (!window) return nullptr;
    ui::ViewController* root = window->rootViewController().get();
    if (auto* navigation = dynamic_cast<ui::NavigationController*>(root)) return navigation->visibleViewController();
    if (auto* tabs = dynamic_cast<ui::TabBarController*>(root)) return tabs->selectedViewController();
    return root;
}

void AppStoryboard::showViewController(const std::shared_ptr<ui::ViewController>& controller, const ui::Responder* sender) {
    // Every screen of this platform answers the show itself: a push where it has a navigation
    // stack, a presentation elsewhere.
    if (auto* visible = visibleViewController()) visible->showViewController(controller, sender);
}

// With the stack A, B, C, the new screen D gives A, B, D; an empty stack becomes just D. The
// change is made on a copy and handed over in one call.
void AppStoryboard::pushToLast(const std::shared_ptr<ui::ViewController>& controller, const ui::Responder*) {
    auto* navigation = app_storyboard::rootNavigation();
    if (!navigation) return;
    auto stack = navigation->viewControllers();
    if (!stack.empty()) stack.pop_back();
    stack.push_back(controller);
    navigation->setViewControllers(std::move(stack), true);
}

void AppStoryboard::pushToLast(const std::shared_ptr<ui::ViewController>& controller, long long replacing) {
    auto* navigation = app_storyboard::rootNavigation();
    if (!navigation) return;
    auto stack = navigation->viewControllers();
    // With four screens, replacing 2 keeps the first two and the new one becomes the third.
    // Replacing 0, a negative count, or 4 and more drops nothing, so the new screen goes on top of
    // all four. The upper bound also keeps the subtraction from wrapping.
    if (replacing > 0 && replacing < static_cast<long long>(stack.size())) stack.resize(stack.size() - replacing);
    stack.push_back(controller);
    navigation->setViewControllers(std::move(stack), true);
}

void AppStoryboard::showModalViewController(const std::shared_ptr<ui::ViewController>& controller,
                                            std::function<void()> completion) {
    auto* visible = visibleViewController();
    // On this early return `completion` is dropped without being run, so callers must not depend
    // on it for necessary work.
    if (!visible || !controller) return;
    // The style is set before presenting, so that it is in place when the presentation starts.
    controller->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    visible->present(controller, true, std::move(completion));
}

}  // namespace pellix
