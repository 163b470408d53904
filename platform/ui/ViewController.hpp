#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/KeyCommand.hpp"
#include "platform/ui/Touch.hpp"

namespace pellix::ui {

class NavigationController;
class View;
class Window;

// How a presented screen covers the one presenting it: full screen hides the presenter; the
// "over" styles leave it visible beneath.
enum class ModalPresentationStyle { fullScreen, overFullScreen, overCurrentContext };
enum class ModalTransitionStyle { coverVertical, crossDissolve };

// Manages one screen: its root view (made on first use), appearance callbacks as the view comes
// and goes, child screens, and screens it presents over itself. Main thread only.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The root view, loaded (loadView, then viewDidLoad) on first use.
    View& view();
    const std::shared_ptr<View>& viewPtr();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    std::string title;

    ViewController* parent() const { return parent_; }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    // The caller adds the child's view to its own hierarchy.
    void addChild(const std::shared_ptr<ViewController>& child);
    void removeFromParent();
    virtual void willMoveToParent(ViewController* parent) {}
    virtual void didMoveToParent(ViewController* parent) {}
    NavigationController* navigationController() const;

    // Shows another screen over this one's root screen (animated: rising from the bottom, or fading
    // in). Refused, with a console line, when this screen is not in a window or already presents one.
    void present(const std::shared_ptr<ViewController>& controller, bool animated, std::function<void()> completion = {});
    // Dismisses the screen this one presents (and all it presents in turn), or, when it presents
    // none, this screen from its presenter.
    void dismiss(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const;
    // Shows another screen as this screen's place asks: pushed, animated, on the navigation stack
    // this screen is (or is in), else presented over it, animated.
    virtual void showViewController(const std::shared_ptr<ViewController>& controller, const Responder* sender);
    ViewController* presentingViewController() const;
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::fullScreen;
    ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::coverVertical;

    // Appearance: each will… is matched by one did…; containers forward them to their children.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    bool isVisible() const { return appearance_ == Appearance::appeared; }

    Responder* nextResponder() const override;

    // A key command sent to this screen while it is in front (see sendKeyCommand); true when
    // taken. A screen that is closed, or that undoes, by a button of its own does here what that
    // button does.
    virtual bool performKeyCommand(KeyCommand command) { return false; }

protected:
    // The children whose appearance follows this controller's.
    virtual std::vector<ViewController*> childrenForAppearance() const;

private:
    friend class View;
    friend class NavigationController;
    enum class Appearance { disappeared, appearing, appeared, disappearing };
    ViewController* rootAncestor();
    void viewMovedToWindow(Window* window);

    std::shared_ptr<View> view_;
    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    Appearance appearance_ = Appearance::disappeared;
    bool appearanceAnimated_ = false;
};

}  // namespace pellix::ui
