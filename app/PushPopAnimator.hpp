#pragma once
#include "platform/ui/ViewControllerTransitioning.hpp"

namespace pellix {

// The picker route's push and pop: the incoming screen fades in from one side (the right for a
// push, the left for a pop) while the outgoing one fades out towards the other, on a spring.
class PushPopAnimator : public ui::ViewControllerAnimatedTransitioning {
public:
    explicit PushPopAnimator(ui::NavigationOperation operation) : operation(operation) {}

    ui::NavigationOperation operation;

    double transitionDuration(const ui::ViewControllerContextTransitioning*) const override { return 0.5; }
    void animateTransition(const std::shared_ptr<ui::ViewControllerContextTransitioning>& context) override;
};

}  // namespace pellix
