/*
 * Runs the state machine that gesture subclasses drive through setState. A request to begin or end
 * is checked against the delegate, the touched views, the required recognisers and the dispatcher,
 * then refused, held in waiting_ or committed. Commit runs the actions or reports a failure, and
 * resetIfFinished returns to possible once the touches are gone and dispatching is over.
 */
#include "platform/ui/GestureRecognizer.hpp"

#include <algorithm>

#include "platform/ui/TouchDispatcher.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::ui {

void GestureRecognizer::addTarget(const void* target, Action action) {
    if (action) targets_.emplace_back(target, std::move(action));
}

void GestureRecognizer::removeTarget(const void* target) {
    std::erase_if(targets_, [&](const auto& t) { return !target || t.first == target; });
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled) return;
    if (state_ == GestureState::began || state_ == GestureState::changed) {
        commit(GestureState::cancelled);
    } else if (state_ == GestureState::possible && engaged_) {
        commit(GestureState::failed);
    }
    // With touches still listed, resetIfFinished would return early and leave the recogniser in
    // its finished state.
    touches_.clear();
    resetIfFinished();
}

void GestureRecognizer::requireToFail(const std::shared_ptr<GestureRecognizer>& other) {
    // Held weakly, so requirements between recognisers create no ownership cycle. Requiring itself
    // is ignored, as it would wait forever.
    if (other && other.get() != this) required_.push_back(other);
}

// Touches at (10, 20) and (30, 40) give (20, 30). With none down the last location is used; a null
// view gives window coordinates.
core::Point2D GestureRecognizer::locationIn(const View* view) const {
    core::Point2D p = lastLocation_;
    if (!touches_.empty()) {
        p = {0, 0};
        for (const auto& t : touches_) {
            p.x += t->locationInWindow().x / static_cast<double>(touches_.size());
            p.y += t->locationInWindow().y / static_cast<double>(touches_.size());
        }
    }
    if (!view) return p;
    return view->convertPointFrom(p, view->window());
}

core::Point2D GestureRecognizer::locationOfTouch(std::size_t index, const View* view) const {
    if (index >= touches_.size()) return locationIn(view);
    return touches_[index]->locationIn(view);
}

void GestureRecognizer::touchesCancelled(const TouchSet&, const TouchEvent&) {
    setState(state_ == GestureState::began || state_ == GestureState::changed ? GestureState::cancelled
                                                                              : GestureState::failed);
}

TouchDispatcher* GestureRecognizer::dispatcher() const {
    Window* w = view_ ? view_->window() : nullptr;
    return w ? &w->touchDispatcher() : nullptr;
}

// The delegate is asked first, then each touched view once, however many touches it holds; one
// refusal is enough.
bool GestureRecognizer::mayBegin() {
    if (auto d = delegate.lock(); d && !d->gestureRecognizerShouldBegin(*this)) return false;
    std::vector<View*> asked;
    for (const auto& t : touches_) {
        View* v = t->view();
        if (!v || std::find(asked.begin(), asked.end(), v) != asked.end()) continue;
        asked.push_back(v);
        if (!v->gestureRecognizerShouldBegin(*this)) return false;
    }
    return true;
}

// Only a required recogniser that is engaged and undecided holds this one back; idle or destroyed
// ones do not.
bool GestureRecognizer::waitsForRequired() const {
    return std::any_of(required_.begin(), required_.end(), [](const auto& weak) {
        auto r = weak.lock();
        return r && r->engaged_ && r->state_ == GestureState::possible;
    });
}

bool GestureRecognizer::anyRequiredRecognized() const {
    return std::any_of(required_.begin(), required_.end(), [](const auto& weak) {
        auto r = weak.lock();
        return r && r->engaged_ &&
               (r->state_ == GestureState::began || r->state_ == GestureState::changed || r->state_ == GestureState::ended);
    });
}

void GestureRecognizer::setState(GestureState state) {
    // Failed and cancelled are final here, and ended accepts only possible. resetIfFinished gets
    // out by writing state_ directly.
    if (state_ == GestureState::failed || state_ == GestureState::cancelled ||
        (state_ == GestureState::ended && state != GestureState::possible))
        return;
    if (state_ == GestureState::possible && (state == GestureState::began || state == GestureState::ended)) {
        TouchDispatcher* d = dispatcher();
        if (!mayBegin() || anyRequiredRecognized() || (d && d->isBlocked(*this))) {
            commit(GestureState::failed);
            return;
        }
        if (waitsForRequired()) {
            // The state stays possible; retryWaiting later repeats the request, and all the checks
            // with it.
            waiting_ = state;
            return;
        }
        commit(state);
        if (d) d->recognized(*this);
        resetIfFinished();
        return;
    }
    if (state_ == GestureState::possible && state == GestureState::changed) return;
    commit(state);
}

void GestureRecognizer::commit(GestureState state) {
    // A repeated changed passes, so actions run for every movement; other repeats are dropped.
    const bool sameChange = state == state_ && state == GestureState::changed;
    if (state == state_ && !sameChange) return;
    state_ = state;
    waiting_.reset();
    if (state == GestureState::failed) {
        if (TouchDispatcher* d = dispatcher()) d->failed(*this);
    } else if (state != GestureState::possible) {
        fireActions();
    }
    resetIfFinished();
}

void GestureRecognizer::fireActions() {
    // An action may release the recogniser or edit its targets, so both are held for the loop. The
    // recogniser must be owned by a shared_ptr, or shared_from_this throws.
    const auto keep = shared_from_this();
    const auto targets = targets_;
    for (const auto& t : targets) t.second(*this);
}

void GestureRecognizer::resetIfFinished() {
    const bool finished = state_ == GestureState::ended || state_ == GestureState::cancelled || state_ == GestureState::failed;
    if (!finished || !touches_.empty()) return;
    // Until dispatching is over, others can still read the final state and engaged_ in
    // anyRequiredRecognized.
    if (TouchDispatcher* d = dispatcher(); d && d->isDispatching()) return;  // the dispatcher resets when done
    state_ = GestureState::possible;
    waiting_.reset();
    engaged_ = false;
    reset();
}

void GestureRecognizer::retryWaiting() {
    if (!waiting_ || state_ != GestureState::possible) return;
    const GestureState wanted = *waiting_;
    // Cleared first, because setState may store the request again if another required recogniser
    // is undecided.
    waiting_.reset();
    setState(wanted);
}

}  // namespace pellix::ui
