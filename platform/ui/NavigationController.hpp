#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ViewController.hpp"
#include "platform/ui/ViewControllerTransitioning.hpp"

namespace pellix::ui {

// A stack of screens, the top one shown: pushing slides the new screen in from the right,
// popping slides it back out, unless the delegate supplies an animation for the change. A change
// during a running slide completes that slide first.
class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);

    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // The same push; `completion` runs once the new screen is in place (after its slide when it
    // slides, at once otherwise; also when the push is refused).
    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                            std::function<void()> completion);
    // None when only the root is left.
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return children(); }
    ViewController* topViewController() const;
    // The top screen, or what it presents.
    ViewController* visibleViewController() const;

    std::weak_ptr<NavigationControllerDelegate> delegate;

protected:
    void viewDidLoad() override;
    std::vector<ViewController*> childrenForAppearance() const override;

private:
    void install(ViewController& controller);
    void show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool forward,
              bool animated, std::vector<std::shared_ptr<ViewController>> removed, std::function<void()> completion = {});
    void completeRunningTransition();
    // Hands an animated change to the delegate's animation; false when it supplies none.
    bool runDelegateAnimation(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                              bool forward, std::function<void()> finish);

    std::vector<std::shared_ptr<View>> moving_;  // the views of a running slide
};

}  // namespace pellix::ui
