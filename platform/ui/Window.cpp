/*
 * Ties a view tree to the application and its root controller. Setting a root puts its view in the
 * tree at the window's size, and layoutSubviews() sizes it again; the appearance calls come
 * separately, from the first makeKeyAndVisible().
 */
#include "platform/ui/Window.hpp"

#include "platform/ui/Application.hpp"
#include "platform/ui/FrameRenderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix::ui {

Window::Window(core::Rect2D frame)
    : View(frame), safeAreaInsets_(Device::current().profile().safeAreaInsets), dispatcher_(*this) {}

Window::~Window() { Application::shared().removeWindow(this); }

FrameRenderer& Window::frames() {
    if (!frames_) frames_ = std::make_unique<FrameRenderer>();
    return *frames_;
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) return;
    if (root_ && root_->isViewLoaded()) root_->view().removeFromSuperview();
    root_ = std::move(controller);
    if (!root_) return;
    auto view = root_->viewPtr();
    view->setFrame(bounds());
    addSubview(view);
}

void Window::makeKeyAndVisible() {
    // shared_from_this() throws unless a shared_ptr already owns the window.
    Application::shared().makeKey(std::static_pointer_cast<Window>(shared_from_this()));
    // Later calls only make the window key again, so the root does not appear twice.
    if (visible_) return;
    visible_ = true;
    if (root_) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::setSafeAreaInsets(const EdgeInsets& insets) {
    if (insets == safeAreaInsets_) return;
    safeAreaInsets_ = insets;
    // A std::function because the lambda calls itself; a view is told before its subviews.
    std::function<void(View&)> changed = [&](View& v) {
        v.setNeedsLayout();
        v.safeAreaInsetsDidChange();
        for (const auto& sub : v.subviews()) changed(*sub);
    };
    changed(*this);
}

void Window::sendTouches(const std::vector<TouchInput>& changes, double timestamp) { dispatcher_.send(changes, timestamp); }

void Window::layoutSubviews() {
    // A root view that has been moved under another parent keeps its frame.
    if (root_ && root_->isViewLoaded() && root_->view().superview() == this) root_->view().setFrame(bounds());
}

}  // namespace pellix::ui
