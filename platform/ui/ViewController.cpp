/*
 * Runs a screen's life: loading its view, its place among parent and children, modal presentation
 * and the appearance callbacks. Presentation links live on the root ancestor, so a call from a
 * nested child acts for the whole screen. Parents own children and presenters own what they
 * present through shared pointers, while the links back are raw and must be cleared by hand.
 * present and dismiss begin the appearance transitions, move the views, and end the transitions in
 * a finish step, run at once or after the animation.
 */
#include "platform/ui/ViewController.hpp"

#include <algorithm>

#include "platform/core/Console.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::ui {
namespace {
constexpr double presentationDuration = 0.3;
}

ViewController::ViewController() = default;

// Children, the presented screen and the view may be held elsewhere and live on, so their raw
// pointers to this controller are cleared. The view's is left alone if another controller has
// since taken the view.
ViewController::~ViewController() {
    if (view_ && view_->viewController_ == this) view_->viewController_ = nullptr;
    for (auto& child : children_) child->parent_ = nullptr;
    if (presented_) presented_->presenting_ = nullptr;
}

View& ViewController::view() { return *viewPtr(); }

const std::shared_ptr<View>& ViewController::viewPtr() {
    if (!view_) {
        // An override of loadView must call setView before it uses view(); with view_ still null
        // that would enter loadView again without end. If it sets no view, a plain one is made.
        // viewDidLoad comes last, so it can use view() freely.
        loadView();
        if (!view_) setView(std::make_shared<View>(Screen::main().bounds()));
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    if (view_ && view_->viewController_ == this) view_->viewController_ = nullptr;
    view_ = std::move(view);
    if (view_) view_->viewController_ = this;
}

void ViewController::loadView() { setView(std::make_shared<View>(Screen::main().bounds())); }

void ViewController::addChild(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this || child->parent_ == this) return;
    // Leaving the old parent first keeps a child in one children_ list at a time. willMoveToParent
    // then runs before parent_ is set, so parent() still answers null inside it.
    child->removeFromParent();
    child->willMoveToParent(this);
    children_.push_back(child);
    child->parent_ = this;
}

void ViewController::removeFromParent() {
    if (!parent_) return;
    // The parent's list may hold the last reference; this one keeps the object alive through the
    // erase and the callback.
    const auto keep = shared_from_this();
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    parent_ = nullptr;
    didMoveToParent(nullptr);
}

NavigationController* ViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller does not find itself;
    // showViewController tests for that case separately.
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
    return nullptr;
}

ViewController* ViewController::rootAncestor() {
    ViewController* root = this;
    while (root->parent_) root = root->parent_;
    return root;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    const ViewController* root = this;
    while (root->parent_) root = root->parent_;
    return root->presented_;
}

ViewController* ViewController::presentingViewController() const {
    const ViewController* root = this;
    while (root->parent_) root = root->parent_;
    return root->presenting_;
}

// A refused call returns without running the completion. The host's view is only looked at if
// already loaded, as a view not yet loaded cannot be in a window.
void ViewController::present(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion) {
    if (!controller) return;
    ViewController* host = rootAncestor();
    if (host->presented_ || controller->presenting_ || controller->parent_ || controller.get() == host) {
        core::log("Attempt to present a screen from one that is already presenting or presented");
        return;
    }
    Window* window = host->isViewLoaded() ? host->view_->window() : nullptr;
    if (!window) {
        core::log("Attempt to present a screen from one whose view is not in a window");
        return;
    }
    host->presented_ = controller;
    controller->presenting_ = host;
    const bool covers = controller->modalPresentationStyle == ModalPresentationStyle::fullScreen;
    // Loaded after the links are set, so viewDidLoad can already ask for
    // presentingViewController().
    const auto shown = controller->viewPtr();
    const core::Rect2D final = window->bounds();

    // The transition begins before the view enters the window: viewMovedToWindow then finds the
    // state is no longer disappeared and does not start a second one.
    controller->beginAppearanceTransition(true, animated);
    if (covers) host->beginAppearanceTransition(false, animated);
    shown->setFrame(final);
    window->addSubview(shown);

    // The weak references let both screens go while the animation runs. A presenter that shows a
    // different screen by then fails the comparison and keeps its view in the window.
    auto finish = [hostRef = host->weak_from_this(), controllerRef = std::weak_ptr<ViewController>(controller), covers,
                   completion = std::move(completion)] {
        auto presented = controllerRef.lock();
        auto presenter = hostRef.lock();
        if (presented) presented->endAppearanceTransition();
        if (covers && presenter && presenter->presented_ == presented) {
            // What lies beneath a full-screen presentation leaves the window until it returns.
            if (presenter->view_) presenter->view_->removeFromSuperview();
            presenter->endAppearanceTransition();
        }
        if (completion) completion();
    };
    if (!animated) {
        finish();
        return;
    }
    if (controller->modalTransitionStyle == ModalTransitionStyle::crossDissolve) {
        shown->setAlpha(0);
        // The animations run before animate returns, so they may capture by reference; the
        // completion runs later and needs its own copy of finish. It ignores the flag, so a
        // cut-short animation still ends the transitions.
        View::animate(presentationDuration, [&] { shown->setAlpha(1); }, [finish](bool) { finish(); });
    } else {
        // In a window 800 points high with its origin at 0, the view starts at y = 800, just below
        // the bottom edge, and rises to 0.
        shown->setFrame({{final.origin.x, final.origin.y + final.size.height}, final.size});
        View::animate(presentationDuration, [&] { shown->setFrame(final); }, [finish](bool) { finish(); });
    }
}

void ViewController::showViewController(const std::shared_ptr<ViewController>& controller, const Responder*) {
    auto* navigation = dynamic_cast<NavigationController*>(this);
    if (!navigation) navigation = navigationController();
    if (navigation) return navigation->pushViewController(controller, true);
    present(controller, true);
}

// If A presents B and B presents C, A closes both, B closes C, and C, presenting nothing, passes
// the call to B, which closes C. With no presentation either way nothing happens and the
// completion does not run.
void ViewController::dismiss(bool animated, std::function<void()> completion) {
    ViewController* host = rootAncestor();
    if (!host->presented_) {
        if (host->presenting_) host->presenting_->dismiss(animated, std::move(completion));
        return;
    }
    const auto presented = host->presented_;
    std::vector<std::shared_ptr<ViewController>> chain{presented};
    while (chain.back()->presented_) chain.push_back(chain.back()->presented_);
    const auto top = chain.back();
    const bool covers = presented->modalPresentationStyle == ModalPresentationStyle::fullScreen;

    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->beginAppearanceTransition(false, animated);
    // A full-screen presentation took the presenter's view out of the window, so it goes back
    // beneath before the animation uncovers it. Its frame is set anew, as the window may have
    // changed size meanwhile.
    if (covers && host->view_ && !host->view_->window()) {
        if (Window* window = top->isViewLoaded() ? top->view_->window() : nullptr) {
            host->beginAppearanceTransition(true, animated);
            window->insertSubviewBelow(host->view_, presented->view_.get());
            host->view_->setFrame(window->bounds());
        }
    }

    // The chain holds the screens strongly, because the loop clears the presented_ links that may
    // be all that keeps them alive.
    auto finish = [hostRef = host->weak_from_this(), chain, completion = std::move(completion)] {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const auto& c = *it;
            if (c->view_) c->view_->removeFromSuperview();
            c->endAppearanceTransition();
            if (c->presented_) c->presented_->presenting_ = nullptr;
            c->presented_ = nullptr;
        }
        // The loop clears presenting_ only for screens presented from within the chain; the first
        // one was presented by the host.
        chain.front()->presenting_ = nullptr;
        if (auto presenter = hostRef.lock()) {
            if (presenter->presented_ == chain.front()) presenter->presented_ = nullptr;
            presenter->endAppearanceTransition();
        }
        if (completion) completion();
    };
    if (!animated || !top->view_) {
        finish();
        return;
    }
    const auto shown = top->view_;
    if (top->modalTransitionStyle == ModalTransitionStyle::crossDissolve) {
        View::animate(presentationDuration, [&] { shown->setAlpha(0); }, [finish, shown](bool) {
            // finish takes the view out of the window first, so restoring its alpha does not show.
            // The view is then ready to be presented again; the frame below is restored in the
            // same order.
            finish();
            shown->setAlpha(1);
        });
    } else {
        const core::Rect2D from = shown->frame();
        View::animate(
            presentationDuration,
            [&] { shown->setFrame({{from.origin.x, from.origin.y + from.size.height}, from.size}); },
            [finish, shown, from](bool) {
                finish();
                shown->setFrame(from);
            });
    }
}

// Repeating a direction does nothing, but a reversal is let through: begin(true), begin(false),
// end calls viewWillAppear, viewWillDisappear and viewDidDisappear.
void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        if (appearance_ == Appearance::appeared || appearance_ == Appearance::appearing) return;
        appearance_ = Appearance::appearing;
        appearanceAnimated_ = animated;
        viewPtr();
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::disappeared || appearance_ == Appearance::disappearing) return;
        appearance_ = Appearance::disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Children are collected after this controller's own callback, so one added there, with its
    // view in place, is included.
    for (ViewController* child : childrenForAppearance()) child->beginAppearanceTransition(appearing, animated);
}

// Passes on the animated flag stored by begin. Without a transition under way it returns before
// reaching the children.
void ViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::appearing) {
        appearance_ = Appearance::appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::disappearing) {
        appearance_ = Appearance::disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (ViewController* child : childrenForAppearance()) child->endAppearanceTransition();
}

// Reads view_ directly, so asking does not load a child's view. Children whose view is not inside
// this one's are left out.
std::vector<ViewController*> ViewController::childrenForAppearance() const {
    std::vector<ViewController*> out;
    for (const auto& child : children_)
        if (child->view_ && view_ && child->view_->isDescendantOf(view_.get())) out.push_back(child.get());
    return out;
}

// Covers views that enter or leave a window outside present and dismiss. The states appearing and
// disappearing are left alone, since whoever began that transition will end it.
void ViewController::viewMovedToWindow(Window* window) {
    if (window && window->isVisible()) {
        if (appearance_ != Appearance::disappeared) return;
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    } else if (!window && appearance_ == Appearance::appeared) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

Responder* ViewController::nextResponder() const { return view_ ? view_->superview() : nullptr; }

}  // namespace pellix::ui
