/*
 * Slides both screens on one spring. The incoming screen starts at the inverse of the transform
 * the outgoing one ends with, so they move the same way by the same distance.
 */
#include "app/PushPopAnimator.hpp"

#include "platform/ui/View.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

void PushPopAnimator::animateTransition(const std::shared_ptr<ui::ViewControllerContextTransitioning>& context) {
    ui::View& container = context->containerView();
    const double w = container.bounds().width();
    // At a width of 390 a push moves by -406: the new screen starts at 406, 16 points clear of the
    // old one's edge.
    const double offset = operation == ui::NavigationOperation::push ? -(w + 16) : w + 16;
    const auto slide = core::Affine::translation(offset, 0);
    const auto from = context->fromViewController().viewPtr();
    const auto to = context->toViewController().viewPtr();
    to->setAlpha(0);
    to->setTransform(slide.inverted());
    // A pop keeps the leaving screen above the one it uncovers.
    if (operation != ui::NavigationOperation::push) container.bringSubviewToFront(from.get());
    // The animations capture by reference, so they must run before this method returns; the
    // completion runs later and holds copies.
    ui::View::animateWithSpring(
        transitionDuration(context.get()), 0, 0.8, 1.0, ui::animationCurveEaseOut,
        [&] {
            from->setTransform(slide);
            from->setAlpha(0);
            to->setTransform(core::Affine{});
            to->setAlpha(1);
        },
        [context, from](bool) {
            // The leaving screen is left as it was, should it come back.
            from->setTransform(core::Affine{});
            from->setAlpha(1);
            context->completeTransition(!context->transitionWasCancelled());
        });
}

}  // namespace pellix
