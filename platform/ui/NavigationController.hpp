#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ViewController.hpp"

namespace pellix::ui {

// A stack of screens, the top one shown: pushing slides the new screen in from the right,
// popping slides it back out. A change during a running slide completes that slide first.
class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);

    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // None when only the root is left.
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return children(); }
    ViewController* topViewController() const;
    // The top screen, or what it presents.
    ViewController* visibleViewController() const;

protected:
    void viewDidLoad() override;
    std::vector<ViewController*> childrenForAppearance() const override;

private:
    void install(ViewController& controller);
    void show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool forward,
              bool animated, std::vector<std::shared_ptr<ViewController>> removed);
    void completeRunningTransition();

    std::vector<std::shared_ptr<View>> moving_;  // the views of a running slide
};

}  // namespace pellix::ui
