#include "platform/ui/KeyCommand.hpp"

#include "platform/ui/Application.hpp"
#include "platform/ui/Control.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/ProgressHud.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::ui {
namespace {

// The controller of the front view of the window that is shown and takes input: presented
// screens stand over the one presenting them.
ViewController* frontController(const Window& window) {
    const auto& views = window.subviews();
    for (auto view = views.rbegin(); view != views.rend(); ++view) {
        if ((*view)->isHidden() || (*view)->alpha() < 0.01 || !(*view)->isUserInteractionEnabled()) continue;
        if (ViewController* controller = (*view)->viewController()) return controller;
    }
    return nullptr;
}

// A progress indicator shown over the screen with a way out, if any.
ProgressHud* progressWithWayOut(ViewController& screen) {
    for (const auto& view : screen.view().subviews())
        if (auto* progress = dynamic_cast<ProgressHud*>(view.get()); progress && progress->isShown() && progress->wayOutButton())
            return progress;
    return nullptr;
}

}  // namespace

bool sendKeyCommand(Window& window, KeyCommand command) {
    if (Application::shared().isIgnoringInteractionEvents()) return false;
    // Buttons are found where the user sees them.
    window.layoutIfNeeded();
    ViewController* front = frontController(window);
    if (!front) return false;
    ViewController* target = front;
    while (auto* navigation = dynamic_cast<NavigationController*>(target)) {
        ViewController* top = navigation->topViewController();
        if (!top) break;
        target = top;
    }
    if (!target->isVisible()) return false;
    // A progress indicator over the screen that the user may give up takes Escape first.
    if (ProgressHud* progress = progressWithWayOut(*target); progress && command == KeyCommand::escape)
        return pressForEscape(command, progress->wayOutButton());
    for (ViewController* taker = target; taker; taker = taker == front ? nullptr : taker->parent())
        if (taker->performKeyCommand(command)) return true;
    return false;
}

bool pressControl(Control& control) {
    Window* window = control.window();
    if (!window || !control.isEnabled()) return false;
    const core::Rect2D b = control.bounds();
    const core::Point2D middle = control.convertPointTo({b.midX(), b.midY()}, nullptr);
    View* hit = window->hitTest(middle, nullptr);
    if (!hit || !hit->isDescendantOf(&control)) return false;
    control.sendActions(controlTouchUpInside);
    return true;
}

bool pressForEscape(KeyCommand command, Control* wayOut) {
    return command == KeyCommand::escape && wayOut && pressControl(*wayOut);
}

}  // namespace pellix::ui
