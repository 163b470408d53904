/*
 * Finds the key window and the screen visible in it by asking the application afresh on each call.
 */
#include "foundation/WindowHelpers.hpp"

#include "platform/ui/Application.hpp"
#include "platform/ui/NavigationController.hpp"

namespace pellix {

std::shared_ptr<ui::Window> currentKeyWindow() {
    for (const auto& window : ui::Application::shared().windows())
        if (window && window->isKeyWindow()) return window;
    return nullptr;
}

ui::ViewController* topVisibleViewController() {
    const auto window = currentKeyWindow();
    if (!window) return nullptr;
    // A missing root also gives null here, since a dynamic_cast of null yields null.
    auto* navigation = dynamic_cast<ui::NavigationController*>(window->rootViewController().get());
    return navigation ? navigation->visibleViewController() : nullptr;
}

}  // namespace pellix
