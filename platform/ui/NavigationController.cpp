/*
 * Keeps a stack of screens with the last one on show, and changes it by push, pop or replacing the
 * whole list. A change first ends a running transition, then updates children_ and the parent
 * links, then has show swap the views with a delegate's animation, the slide or no movement. Work
 * that must wait for the movement to end sits in one finish closure. moving_ holds the two views
 * in motion, which lets the next change cut a slide short.
 */
#include "platform/ui/NavigationController.hpp"

#include <algorithm>

#include "platform/core/Console.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {
namespace {
constexpr double slideDuration = 0.35;

// The context of a delegate-supplied animation; the change finishes on its first completion.
class NavigationTransitionContext final : public ViewControllerContextTransitioning {
public:
    NavigationTransitionContext(std::shared_ptr<View> container, std::shared_ptr<ViewController> from,
                                std::shared_ptr<ViewController> to, std::function<void()> finish)
        : container_(std::move(container)), from_(std::move(from)), to_(std::move(to)), finish_(std::move(finish)) {}
    View& containerView() const override { return *container_; }
    ViewController& fromViewController() const override { return *from_; }
    ViewController& toViewController() const override { return *to_; }
    bool transitionWasCancelled() const override { return false; }
    void completeTransition(bool) override {
        // finish_ is emptied before the call, so a second completeTransition does nothing. The
        // explicit null is needed because a moved-from std::function is left in an unspecified
        // state.
        if (auto finish = std::move(finish_)) {
            finish_ = nullptr;
            finish();
        }
    }

private:
    std::shared_ptr<View> container_;
    std::shared_ptr<ViewController> from_, to_;
    std::function<void()> finish_;
};
}  // namespace

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) addChild(root);
}

ViewController* NavigationController::topViewController() const {
    return children().empty() ? nullptr : children().back().get();
}

ViewController* NavigationController::visibleViewController() const {
    if (auto presented = presentedViewController()) return presented.get();
    ViewController* top = topViewController();
    if (top)
        if (auto presented = top->presentedViewController()) return presented.get();
    return top;
}

void NavigationController::viewDidLoad() {
    // The root screen may push another while its view loads: the screen on top then is the one shown.
    if (ViewController* top = topViewController()) top->view();
    if (ViewController* top = topViewController(); top && top->view().superview() != view_.get()) install(*top);
}

// Reports the top screen just while its view hangs under this one; view_ is tested as it stands,
// so asking does not load a view.
std::vector<ViewController*> NavigationController::childrenForAppearance() const {
    ViewController* top = topViewController();
    if (!top || !top->view_ || !view_ || !top->view_->isDescendantOf(view_.get())) return {};
    return {top};
}

void NavigationController::install(ViewController& controller) {
    auto shown = controller.viewPtr();
    shown->setFrame(view().bounds());
    shown->setLayoutRule([](const View& superview) { return superview.bounds(); });
    view().addSubview(shown);
}

// The views go into a local first because the slide's completion clears moving_, which would upset
// a loop over it. With nothing running the loop is empty.
void NavigationController::completeRunningTransition() {
    // Removing the slide's animations runs its completion at once.
    const auto moving = std::move(moving_);
    moving_.clear();
    for (const auto& v : moving) v->layer().removeAllAnimations();
}

// Expects children_ to be changed already, as finish compares from with its last entry. While the
// view is not loaded, only the parent notices and completion run, and viewDidLoad installs the top
// screen later.
void NavigationController::show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                                bool forward, bool animated, std::vector<std::shared_ptr<ViewController>> removed,
                                std::function<void()> completion) {
    if (!isViewLoaded() || from == to) {
        for (const auto& r : removed) r->didMoveToParent(nullptr);
        if (to && from != to) to->didMoveToParent(this);
        if (completion) completion();
        return;
    }
    // Kept for finish, so appearance calls begun here are also ended there even if visibility
    // changes in between.
    const bool visible = isVisible();
    animated = animated && visible && from && to;
    if (visible) {
        if (to) to->beginAppearanceTransition(true, animated);
        if (from) from->beginAppearanceTransition(false, animated);
    }
    if (to) install(*to);
    if (to && from && from->view_) {
        // The incoming view goes above when pushing, below when popping.
        if (forward)
            view().bringSubviewToFront(to->view_.get());
        else
            view().insertSubviewBelow(to->view_, from->view_.get());
    }
    auto finish = [self = std::static_pointer_cast<NavigationController>(shared_from_this()), from, to, visible,
                   removed = std::move(removed), completion = std::move(completion)] {
        // If from is the top of the stack again by now, its view stays. Otherwise the view goes
        // and its frame is put back, since the slide left it off to the side.
        const bool fromLeft = self->children().empty() || from != self->children().back();
        if (from && from->view_ && fromLeft) {
            from->view_->removeFromSuperview();
            from->view_->setFrame(self->view().bounds());
        }
        if (visible) {
            if (from) from->endAppearanceTransition();
            if (to) to->endAppearanceTransition();
        }
        for (const auto& r : removed) r->didMoveToParent(nullptr);
        if (to) to->didMoveToParent(self.get());
        if (completion) completion();
    };
    if (!animated) {
        finish();
        return;
    }
    if (runDelegateAnimation(from, to, forward, finish)) return;
    const core::Rect2D bounds = view().bounds();
    const double w = bounds.size.width;
    const auto fromView = from->view_, toView = to->view_;
    // The lower view travels 0.3 of the width, the upper one all of it. At 400 wide, a push brings
    // the new view from x 400 to 0 while the old goes to -120; a pop brings the new one from -120
    // to 0 while the old goes to 400.
    toView->setFrame({{forward ? w : -0.3 * w, 0}, bounds.size});
    // Set before animating, so that a completion run at once clears it rather than leaving it
    // filled.
    moving_ = {fromView, toView};
    View::animate(
        slideDuration, 0, animationCurveEaseInOut,
        [&] {
            toView->setFrame(bounds);
            fromView->setFrame({{forward ? -0.3 * w : w, 0}, bounds.size});
        },
        [self = std::static_pointer_cast<NavigationController>(shared_from_this()), finish](bool) {
            // Emptied before finish, so that a push made from the completion finds no transition
            // to cut short. The flag is unused: an interrupted slide must be finished too.
            self->moving_.clear();
            finish();
        });
}

// Returns false, with finish not run, when the delegate is gone or supplies no animation. After
// true, finish waits until that animation calls completeTransition. Neither screen may be null,
// which show ensures by animating only between two screens.
bool NavigationController::runDelegateAnimation(const std::shared_ptr<ViewController>& from,
                                                const std::shared_ptr<ViewController>& to, bool forward,
                                                std::function<void()> finish) {
    const auto supplier = delegate.lock();
    const auto animation = supplier ? supplier->animationControllerFor(
                                          *this, forward ? NavigationOperation::push : NavigationOperation::pop, *from, *to)
                                    : nullptr;
    if (!animation) return false;
    moving_ = {from->view_, to->view_};
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    animation->animateTransition(std::make_shared<NavigationTransitionContext>(
        viewPtr(), from, to, [self, finish = std::move(finish)] {
            self->moving_.clear();
            finish();
        }));
    return true;
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    pushViewController(controller, animated, {});
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                              std::function<void()> completion) {
    // A refused push still runs completion, so a caller waiting on it can go on.
    if (!controller || controller->parent() || controller->presentingViewController()) {
        core::log("Attempt to push a screen that already has a place");
        if (completion) completion();
        return;
    }
    completeRunningTransition();
    // Read after the running transition has ended, since its completion may have changed the
    // stack.
    const auto from = children().empty() ? nullptr : children().back();
    controller->willMoveToParent(this);
    children_.push_back(controller);
    controller->parent_ = this;
    show(from, controller, true, animated, {}, std::move(completion));
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    if (children().size() < 2) return nullptr;
    auto popped = popToViewController(children()[children().size() - 2].get(), animated);
    return popped.empty() ? nullptr : popped.front();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (children().empty()) return {};
    return popToViewController(children().front().get(), animated);
}

// With A, B, C, D and a pop to B, the result is C, D: D moves off, B comes in, and C's view goes
// without animation. An unknown screen or the current top gives an empty list and changes nothing.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* controller,
                                                                                       bool animated) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == controller; });
    if (it == children_.end() || it + 1 == children_.end()) return {};
    completeRunningTransition();
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, children_.end());
    const auto from = children_.back();
    const auto to = *it;
    for (const auto& p : popped) {
        p->willMoveToParent(nullptr);
        p->parent_ = nullptr;
    }
    children_.erase(it + 1, children_.end());
    // Screens between the two leave without being shown.
    for (const auto& p : popped)
        if (p != from && p->view_) p->view_->removeFromSuperview();
    show(from, to, false, animated, popped);
    return popped;
}

// Turning A, B, C into A, D removes B and C and pushes D over C; turning it into A, B pops C. An
// empty list is not animated, as show needs two screens for that.
void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    completeRunningTransition();
    const auto from = children_.empty() ? nullptr : children_.back();
    std::vector<std::shared_ptr<ViewController>> removed;
    for (const auto& c : children_)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) removed.push_back(c);
    // A new top slides in as a push; one that was already in the stack comes back as a pop.
    const bool forward =
        controllers.empty() || std::find(children_.begin(), children_.end(), controllers.back()) == children_.end();
    for (const auto& r : removed) {
        r->willMoveToParent(nullptr);
        r->parent_ = nullptr;
        // from keeps its view here because show still has to move it away; finish then takes it
        // out.
        if (r != from && r->view_) r->view_->removeFromSuperview();
    }
    // Screens already in the stack keep their parent; a newcomer is first taken from the parent it
    // may have elsewhere.
    for (const auto& c : controllers)
        if (c->parent_ != this) {
            c->removeFromParent();
            c->willMoveToParent(this);
            c->parent_ = this;
        }
    children_ = std::move(controllers);
    const auto to = children_.empty() ? nullptr : children_.back();
    if (from == to) return;
    show(from, to, forward, animated, removed);
}

}  // namespace pellix::ui
