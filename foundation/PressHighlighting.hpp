#pragma once
#include <functional>
#include <memory>

#include "platform/ui/View.hpp"

namespace pellix {

// The pressed look of tappable views and cells: shrinking to 95 % in 0.1 seconds while a finger is
// down and springing back when it lifts. A press is skipped while a press or release animates;
// a release always runs, dropping what animates first. The end of an animation reaches the view
// only while a shared_ptr owns it; a view owned otherwise animates without that lock.
template <class Base>
class PressHighlighting : public Base {
public:
    using Base::Base;

    const double animationScale = 0.95;
    const double animationDuration = 0.1;
    bool isAnimationLocked = false;
    bool shouldTriggerDelegate = false;

    virtual void animateHighlight(bool highlighted, std::function<void()> completion = {}) {
        if (highlighted) {
            animateScaleDown(std::move(completion));
            return;
        }
        this->layer().removeAllAnimations();
        isAnimationLocked = false;
        animateScaleUp(std::move(completion));
    }
    virtual void animateScaleDown(std::function<void()> completion = {}) {
        animateTo(core::Affine::scale(animationScale, animationScale), std::move(completion));
    }
    virtual void animateScaleUp(std::function<void()> completion = {}) {
        animateTo(core::Affine::identity(), std::move(completion));
    }

private:
    void animateTo(const core::Affine& transform, std::function<void()> completion) {
        if (isAnimationLocked) return;
        const std::weak_ptr<ui::View> self = this->weak_from_this();
        isAnimationLocked = !self.expired();  // only a view the completion can reach is unlocked again
        ui::View::animate(animationDuration, [&] { this->setTransform(transform); },
                          [self, completion = std::move(completion)](bool) {
                              auto view = std::static_pointer_cast<PressHighlighting>(self.lock());
                              if (!view) return;
                              view->isAnimationLocked = false;
                              if (completion) completion();
                          });
    }
};

}  // namespace pellix
