/*
 * Turns property changes made inside a block into layer animations and reports once when they have
 * stopped. A ViewAnimationBlock on the stack makes itself the thread's innermost block, which
 * current() hands to the code changing a property, and record adds an animation for the old and
 * new values. The Completion is shared by the block and its animations, so it outlives the block
 * and counts those still running. The order is makeCompletion, block, changes, end of block,
 * close; without close the handler would not run.
 */
#include "platform/ui/ViewAnimation.hpp"

#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/Layer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {
namespace {
thread_local ViewAnimationBlock* innermost = nullptr;
thread_local bool suppressed = false;

// The curve sits in bits 16 and 17, so other options are masked off first: animationCurveEaseOut |
// animationAllowUserInteraction is 0x20002, which masks to 0x20000 and gives ease-out.
TimingFunction curveOf(AnimationOptions options) {
    switch (options & (3u << 16)) {
        case animationCurveEaseIn: return TimingFunction::easeIn();
        case animationCurveEaseOut: return TimingFunction::easeOut();
        case animationCurveLinear: return TimingFunction::linear();
        default: return TimingFunction::easeInEaseOut();
    }
}

void runBlock(double duration, double delay, const TimingFunction& timing, const std::function<void()>& animations,
              std::function<void(bool)> completion) {
    auto done = ViewAnimationBlock::makeCompletion(std::move(completion));
    {
        ViewAnimationBlock block(duration, delay, timing, done);
        if (animations) animations();
    }
    ViewAnimationBlock::close(done);
}

}  // namespace

// With two animations, pending goes 2, 1, 0; if either stops with false, the handler gets false.
// The closed flag holds the handler back while the block may still add animations, even if pending
// has dropped to 0 in between.
struct ViewAnimationBlock::Completion {
    std::function<void(bool)> handler;
    int pending = 0;
    bool finished = true;
    bool closed = false;
    bool ran = false;

    void runIfDone() {
        if (!closed || pending > 0 || ran) return;
        // Set before the call, so that a handler leading back here does not run twice.
        ran = true;
        if (handler) handler(finished);
    }
};

ViewAnimationBlock::ViewAnimationBlock(double duration, double delay, TimingFunction timing,
                                       std::shared_ptr<Completion> completion)
    : duration_(duration), delay_(delay), timing_(timing), completion_(std::move(completion)), outer_(innermost) {
    innermost = this;
}

ViewAnimationBlock::~ViewAnimationBlock() { innermost = outer_; }

ViewAnimationBlock* ViewAnimationBlock::current() { return suppressed ? nullptr : innermost; }

void ViewAnimationBlock::suppress(const std::function<void()>& changes) {
    // The earlier value is put back rather than false, so a nested call does not end the outer
    // suppression.
    const bool was = suppressed;
    suppressed = true;
    if (changes) changes();
    suppressed = was;
}

void ViewAnimationBlock::record(Layer& layer, const std::string& keyPath, const AnimatedValue& from,
                                const AnimatedValue& to) {
    static unsigned long long serial = 0;
    auto animation = std::make_shared<BasicAnimation>(keyPath);
    animation->fromValue = from;
    animation->toValue = to;
    animation->duration = duration_;
    animation->timingFunction = timing_;
    // Shows the start value during the delay, as the model already holds the end value.
    animation->fillMode = FillMode::backwards;
    if (delay_ > 0) animation->beginTime = core::Clock::current().now() + delay_;
    auto done = completion_;
    ++done->pending;
    animation->didStop = [done](bool finished) {
        --done->pending;
        done->finished = done->finished && finished;
        done->runIfDone();
    };
    // The serial gives each animation a key of its own: two opacity changes may become
    // view.opacity.7 and view.opacity.8.
    layer.addAnimation(animation, "view." + keyPath + "." + std::to_string(++serial));
}

std::shared_ptr<ViewAnimationBlock::Completion> ViewAnimationBlock::makeCompletion(std::function<void(bool)> handler) {
    auto c = std::make_shared<Completion>();
    c->handler = std::move(handler);
    return c;
}

void ViewAnimationBlock::close(const std::shared_ptr<Completion>& completion) {
    completion->closed = true;
    // The last didStop runs the handler in this case. Otherwise nothing is left to trigger it, so
    // it is queued and does not run inside the caller's animate call.
    if (completion->pending > 0) return;
    core::DispatchQueue::main().async([completion] { completion->runIfDone(); });
}

void View::animate(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
    runBlock(duration, delay, curveOf(options), animations, std::move(completion));
}

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
    animate(duration, 0, animationCurveEaseInOut, animations, std::move(completion));
}

void View::animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
                             AnimationOptions options, const std::function<void()>& animations,
                             std::function<void(bool)> completion) {
    runBlock(duration, delay, TimingFunction::spring(dampingRatio, initialVelocity, duration), animations,
             std::move(completion));
}

void View::transition(View& view, double duration, AnimationOptions options, const std::function<void()>& animations,
                      std::function<void(bool)> completion) {
    if (!(options & animationTransitionCrossDissolve) || !view.superview() || view.isHidden()) {
        runBlock(duration, 0, curveOf(options), animations, std::move(completion));
        return;
    }
    // A cross-dissolve: a picture of the view as it was fades out above it while the view fades in
    // with its new content.
    auto before = std::make_shared<Layer>();
    // Taken before animations() runs, or the picture would already show the new content.
    if (auto pixels = Compositor::render(view, Screen::main().scale()))
        before->setContents(img::Image::make(std::move(*pixels), Screen::main().scale()));
    // Bounds, position and transform are copied instead of the frame, which for a rotated view is
    // only the bounding box.
    before->setBounds(view.layer().bounds());
    before->setPosition(view.layer().position());
    before->setTransform(view.layer().transform());
    // The model value is the end of the fade, so the picture does not flash back when its
    // animation is gone and the handler has yet to remove it.
    before->setOpacity(0);
    view.superview()->layer().insertSublayerAbove(before, &view.layer());
    auto done = ViewAnimationBlock::makeCompletion([before, completion = std::move(completion)](bool finished) {
        before->removeFromSuperlayer();
        if (completion) completion(finished);
    });
    {
        ViewAnimationBlock block(duration, 0, curveOf(options), done);
        if (animations) animations();
        block.record(*before, "opacity", 1.0, 0.0);
        // The alpha is read after animations(), so the fade-in ends at a value set there.
        block.record(view.layer(), "opacity", 0.0, view.alpha());
    }
    ViewAnimationBlock::close(done);
}

void View::performWithoutAnimation(const std::function<void()>& changes) { ViewAnimationBlock::suppress(changes); }

}  // namespace pellix::ui
