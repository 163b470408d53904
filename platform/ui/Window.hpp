#pragma once
#include <memory>
#include <vector>

#include "platform/ui/EdgeInsets.hpp"
#include "platform/ui/TouchDispatcher.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {

class FrameRenderer;
class ViewController;

// The root of a view tree shown by a host: it holds the root view controller, lays the tree out,
// and turns the host's finger input into touches. Its safe-area insets come from the device
// profile it was made under.
class Window : public View {
public:
    explicit Window(core::Rect2D frame);
    ~Window() override;

    const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // Shows the window as the application's key window; its root controller appears.
    void makeKeyAndVisible();
    bool isVisible() const { return visible_; }
    bool isKeyWindow() const;

    EdgeInsets safeAreaInsets() const override { return safeAreaInsets_; }
    void setSafeAreaInsets(const EdgeInsets& insets);

    // Finger input from the host, in window points.
    void sendTouches(const std::vector<TouchInput>& changes, double timestamp);
    TouchDispatcher& touchDispatcher() { return dispatcher_; }

    void layoutSubviews() override;

    // What draws the frames the host shows of this window, each over the one before.
    FrameRenderer& frames();

private:
    std::shared_ptr<ViewController> root_;
    EdgeInsets safeAreaInsets_;
    TouchDispatcher dispatcher_;
    bool visible_ = false;
    std::unique_ptr<FrameRenderer> frames_;
};

}  // namespace pellix::ui
