#pragma once
#include <memory>

#include "platform/core/Geometry.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/ViewControllerTransitioning.hpp"

namespace pellix {

// One end of the zoom between a project's thumbnail and the editor's canvas.
struct TransitioningProperty {
    // Whose border colour, border width and corner radius the moving picture takes at this end.
    std::weak_ptr<ui::View> viewToReplicate;
    img::ImagePtr imgToTransition;
    // In the transition's container view.
    core::Rect2D rectFrame;
};

// A screen taking part in the zoom: where its picture stands, and what it hides and shows around
// the animation.
class ProjectTransitioningProtocol {
public:
    virtual ~ProjectTransitioningProtocol() = default;
    virtual TransitioningProperty getToTransitionView() = 0;
    virtual TransitioningProperty getFromTransitionView() = 0;
    virtual void actionBeforeFromTransition() = 0;
    virtual void actionAfterFromTransition() = 0;
    virtual void actionBeforeToTransition() = 0;
    virtual void actionAfterToTransition() = 0;
};

// The navigation animation between the project grid and the editor: the picture moves and grows
// from one end to the other with a 0.5 s spring while the screens slide. Without the protocol on
// both screens it completes at once.
class AllProjectsTransitioningAnimator : public ui::ViewControllerAnimatedTransitioning {
public:
    static constexpr double duration = 0.5;

    bool isViewControllerPresenting() const { return isViewControllerPresenting_; }
    void setIsViewControllerPresenting(bool presenting) { isViewControllerPresenting_ = presenting; }

    double transitionDuration(const ui::ViewControllerContextTransitioning*) const override { return duration; }
    void animateTransition(const std::shared_ptr<ui::ViewControllerContextTransitioning>& context) override;

private:
    bool isViewControllerPresenting_ = false;
};

}  // namespace pellix
