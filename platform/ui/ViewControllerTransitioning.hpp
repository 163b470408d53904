#pragma once
#include <memory>

namespace pellix::ui {

class NavigationController;
class View;
class ViewController;

enum class NavigationOperation { none, push, pop };

// What a custom screen transition works with: the view it animates in, the two screens, and the
// call that ends it.
class ViewControllerContextTransitioning {
public:
    virtual ~ViewControllerContextTransitioning() = default;
    virtual View& containerView() const = 0;
    virtual ViewController& fromViewController() const = 0;
    virtual ViewController& toViewController() const = 0;
    virtual bool transitionWasCancelled() const = 0;
    // Must be called once, when the animation ends.
    virtual void completeTransition(bool didComplete) = 0;
};

// A custom animation between two screens.
class ViewControllerAnimatedTransitioning {
public:
    virtual ~ViewControllerAnimatedTransitioning() = default;
    virtual double transitionDuration(const ViewControllerContextTransitioning* context) const = 0;
    virtual void animateTransition(const std::shared_ptr<ViewControllerContextTransitioning>& context) = 0;
};

// Supplies a navigation stack's animations; none keeps the standard slide.
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerFor(
        NavigationController& navigation, NavigationOperation operation, ViewController& from, ViewController& to) {
        return nullptr;
    }
};

}  // namespace pellix::ui
