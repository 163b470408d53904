/*
 * Animates the move between the project list and the editor: the two screens slide sideways while
 * a copy of the project's picture travels from its frame on one to its frame on the other. Both
 * controllers supply their end through `ProjectTransitioningProtocol`, and are told before and
 * after so they can hide the real picture.
 */
#include "projects/AllProjectsTransitioningAnimator.hpp"

#include "platform/ui/ImageView.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

namespace transition_animator {

// The view to copy is held weakly; if it is gone, the moving picture keeps the look it has.
void takeLook(ui::View& moving, const TransitioningProperty& end) {
    const auto look = end.viewToReplicate.lock();
    if (!look) return;
    moving.layer().setBorderColor(look->layer().borderColor());
    moving.layer().setBorderWidth(look->layer().borderWidth());
    moving.layer().setCornerRadius(look->layer().cornerRadius());
}

}  // namespace transition_animator

void AllProjectsTransitioningAnimator::animateTransition(const std::shared_ptr<ui::ViewControllerContextTransitioning>& context) {
    ui::View& container = context->containerView();
    ui::ViewController& toController = context->toViewController();
    ui::ViewController& fromController = context->fromViewController();
    const auto toView = toController.viewPtr();
    const auto fromView = fromController.viewPtr();
    const double toWidth = toView->frame().size.width;
    const double fromWidth = fromView->frame().size.width;
    container.addSubview(toView);

    auto* source = dynamic_cast<ProjectTransitioningProtocol*>(&fromController);
    auto* destination = dynamic_cast<ProjectTransitioningProtocol*>(&toController);
    // Without both ends there is nothing to zoom, so the new screen, already in the container,
    // appears at once.
    if (!source || !destination) {
        context->completeTransition(true);
        return;
    }
    // Both ends are read before the screens are shifted and the real pictures hidden, so the
    // frames are those at rest.
    const TransitioningProperty fromEnd = source->getFromTransitionView();
    const TransitioningProperty toEnd = destination->getToTransitionView();

    auto moving = std::make_shared<ui::ImageView>(fromEnd.rectFrame, fromEnd.imgToTransition);
    moving->setContentMode(ui::ContentMode::scaleAspectFill);
    moving->setClipsToBounds(true);
    moving->setAutoresizingMask(ui::autoresizingNone);
    container.addSubview(moving);
    transition_animator::takeLook(*moving, fromEnd);

    const bool presenting = isViewControllerPresenting_;
    // With a width of 375, presenting starts the new screen at 375 and sends the old one to -375;
    // going back mirrors both.
    toView->setTransform(core::Affine::translation(presenting ? toWidth : -toWidth, 0));
    destination->actionBeforeToTransition();
    source->actionBeforeFromTransition();

    // The screens stay alive until the animation has ended, whatever the stack does meanwhile.
    const auto toKept = toController.shared_from_this();
    const auto fromKept = fromController.shared_from_this();
    // The animation block captures locals by reference and so must run before this call returns.
    // The completion runs later and copies what it needs.
    ui::View::animateWithSpring(
        duration, 0, 1.0, 1.0, ui::animationCurveEaseOut,
        [&] {
            moving->setFrame(toEnd.rectFrame);
            transition_animator::takeLook(*moving, toEnd);
            toView->setTransform(core::Affine::identity());
            fromView->setTransform(core::Affine::translation(presenting ? -fromWidth : fromWidth, 0));
        },
        [context, moving, toView, fromView, toKept, fromKept, source, destination](bool) {
            toView->setTransform(core::Affine::identity());
            moving->removeFromSuperview();
            destination->actionAfterToTransition();
            source->actionAfterFromTransition();
            context->completeTransition(!context->transitionWasCancelled());
            // The source leaves the stack's view here; it comes back unshifted when shown again.
            fromView->setTransform(core::Affine::identity());
        });
}

}  // namespace pellix
