/*
 * Turns a host's raw finger changes into calls on gesture recognisers and views. send() updates
 * the touches in touches_, groups them by phase and hands each group to deliver(), which calls
 * recognisers and then views; lifted touches are erased only after that. While handling a touch,
 * recognisers can call back into isBlocked(), recognized() and failed(), which settle conflicts
 * among the recognisers in engaged_ and can withdraw touches from views. resetFinished() closes
 * each batch, so a finished recogniser takes no new touches before then.
 */
#include "platform/ui/TouchDispatcher.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/Application.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::ui {
namespace {

constexpr double multiTapInterval = 0.35;
constexpr double multiTapDistance = 45;

bool finished(GestureState s) {
    return s == GestureState::ended || s == GestureState::cancelled || s == GestureState::failed;
}

bool followsTouches(const GestureRecognizer& r) {
    return r.state() == GestureState::possible || r.state() == GestureState::began || r.state() == GestureState::changed;
}

// One delegate's consent is enough, and each is asked with its own recogniser first. With no
// delegate on either side the two exclude each other.
bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) {
    auto da = a.delegate.lock();
    auto db = b.delegate.lock();
    return (da && da->shouldRecognizeSimultaneously(a, b)) || (db && db->shouldRecognizeSimultaneously(b, a));
}

}  // namespace

std::vector<std::shared_ptr<GestureRecognizer>> TouchDispatcher::engaged() const {
    std::vector<std::shared_ptr<GestureRecognizer>> out;
    for (const auto& weak : engaged_)
        if (auto r = weak.lock()) out.push_back(r);
    return out;
}

// Changes are first all recorded and only then delivered, so a handler sees the whole batch's
// positions, whichever finger it is called for.
void TouchDispatcher::send(const std::vector<TouchInput>& changes, double timestamp) {
    dispatching_ = true;
    std::map<TouchPhase, TouchSet> byPhase;
    for (const TouchInput& in : changes) {
        if (in.phase == TouchPhase::began) {
            // Only new touches are refused while interaction is ignored; those already down still
            // move and end. A second began for an identifier that is down is dropped too.
            if (touches_.count(in.identifier) || Application::shared().isIgnoringInteractionEvents()) continue;
            auto t = std::make_shared<Touch>();
            t->identifier_ = in.identifier;
            t->type_ = in.type;
            t->window_ = &window_;
            t->location_ = t->previous_ = in.location;
            t->timestamp_ = timestamp;
            // The time runs from the last lift to this touch-down. After a single tap lifted at
            // 10.0, a touch at 10.3 less than 45 points away gets tapCount 2, while one at 10.4
            // starts again at 1.
            const bool repeats = timestamp - lastTapTime_ <= multiTapInterval &&
                                 std::hypot(in.location.x - lastTapLocation_.x, in.location.y - lastTapLocation_.y) <
                                     multiTapDistance;
            t->tapCount_ = repeats ? lastTapCount_ + 1 : 1;
            View* hit = window_.hitTest(in.location, nullptr);
            // A blocked touch is still tracked, but with no view and no recognisers, so its later
            // changes reach nobody.
            if (hit && blockedByExclusiveTouch(*hit)) hit = nullptr;
            if (hit) {
                t->view_ = hit->weak_from_this();
                // Climbing from the hit view outwards puts the recognisers of inner views first,
                // and deliver() keeps that order.
                for (View* v = hit; v; v = v->superview())
                    for (const auto& r : v->gestureRecognizers()) {
                        if (!r->isEnabled() || finished(r->state())) continue;
                        if (auto d = r->delegate.lock(); d && !d->shouldReceiveTouch(*r, *t)) continue;
                        t->recognizers_.push_back(r);
                        if (std::none_of(engaged_.begin(), engaged_.end(), [&](const auto& w) { return w.lock() == r; }))
                            engaged_.push_back(r);
                    }
            }
            touches_[in.identifier] = t;
            byPhase[TouchPhase::began].push_back(t);
            continue;
        }
        auto it = touches_.find(in.identifier);
        if (it == touches_.end()) continue;
        const auto& t = it->second;
        t->previous_ = t->location_;
        t->location_ = in.location;
        t->timestamp_ = timestamp;
        t->phase_ = in.phase;
        byPhase[in.phase].push_back(t);
    }

    TouchSet all;
    for (const auto& [id, t] : touches_) all.push_back(t);
    // The event also lists the touches that end in this batch, since they leave touches_ only
    // after delivery.
    const TouchEvent event(all, timestamp);
    for (TouchPhase phase : {TouchPhase::began, TouchPhase::moved, TouchPhase::stationary, TouchPhase::ended,
                             TouchPhase::cancelled}) {
        auto found = byPhase.find(phase);
        if (found != byPhase.end()) deliver(found->second, phase, event);
    }

    for (auto it = touches_.begin(); it != touches_.end();) {
        const auto& t = it->second;
        if (t->phase_ != TouchPhase::ended && t->phase_ != TouchPhase::cancelled) {
            ++it;
            continue;
        }
        // A cancelled touch leaves the last tap as it was, so it can't be the first half of a
        // double tap.
        if (t->phase_ == TouchPhase::ended) {
            lastTapTime_ = timestamp;
            lastTapLocation_ = t->location_;
            lastTapCount_ = t->tapCount_;
        }
        it = touches_.erase(it);
    }
    // Cleared before the resets, so isDispatching() already answers false while they run.
    dispatching_ = false;
    resetFinished();
}

// Exclusivity works both ways: an exclusive view refuses a touch while another view holds one, and
// an exclusive view being touched keeps others from starting. More fingers on the same view are
// let through.
bool TouchDispatcher::blockedByExclusiveTouch(const View& hit) const {
    for (const auto& [id, t] : touches_) {
        const View* other = t->view();
        if (other && other != &hit && (other->isExclusiveTouch() || hit.isExclusiveTouch())) return true;
    }
    return false;
}

void TouchDispatcher::deliver(const TouchSet& changed, TouchPhase phase, const TouchEvent& event) {
    // Recognisers first, in the order the touches list them.
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    for (const auto& t : changed)
        for (const auto& weak : t->recognizers_)
            if (auto r = weak.lock(); r && std::find(recognizers.begin(), recognizers.end(), r) == recognizers.end())
                recognizers.push_back(r);
    for (const auto& r : recognizers) {
        TouchSet mine;
        for (const auto& t : changed)
            if (std::any_of(t->recognizers_.begin(), t->recognizers_.end(), [&](const auto& w) { return w.lock() == r; }))
                mine.push_back(t);
        // Checked again for each recogniser, because one called earlier in this loop may have
        // recognised and made this one fail, or a handler may have disabled or removed it.
        if (mine.empty() || !r->isEnabled() || !r->view() || !followsTouches(*r)) continue;
        r->engaged_ = true;
        if (phase == TouchPhase::began)
            for (const auto& t : mine) r->touches_.push_back(t);
        switch (phase) {
            case TouchPhase::began: r->touchesBegan(mine, event); break;
            case TouchPhase::moved:
            case TouchPhase::stationary: r->touchesMoved(mine, event); break;
            case TouchPhase::ended: r->touchesEnded(mine, event); break;
            case TouchPhase::cancelled: r->touchesCancelled(mine, event); break;
        }
        // Stored while lifted fingers are still in touches_; they are erased after the loop, so a
        // handler for the end can still count and locate them.
        r->lastLocation_ = r->locationIn(nullptr);
        if (!r->touches_.empty()) r->lastTouchType_ = r->touches_.front()->type();
    }
    // Lifted fingers leave every recogniser, also those that stopped following them.
    if (phase == TouchPhase::ended || phase == TouchPhase::cancelled)
        for (const auto& r : recognizers)
            std::erase_if(r->touches_, [&](const auto& t) { return std::find(changed.begin(), changed.end(), t) != changed.end(); });

    // Then the views, each with its own touches that no recogniser has taken.
    std::vector<std::shared_ptr<View>> views;
    for (const auto& t : changed)
        if (auto v = t->view_.lock(); v && std::find(views.begin(), views.end(), v) == views.end()) views.push_back(v);
    for (const auto& v : views) {
        TouchSet mine;
        // A view gets later phases only for touches whose start it saw. If a recogniser takes a
        // touch during began, the view never hears of that touch at all.
        for (const auto& t : changed)
            if (t->view() == v.get() && !t->cancelledForView_ && (phase == TouchPhase::began || t->deliveredToView_))
                mine.push_back(t);
        if (mine.empty()) continue;
        switch (phase) {
            case TouchPhase::began:
                for (const auto& t : mine) t->deliveredToView_ = true;
                v->touchesBegan(mine, event);
                break;
            case TouchPhase::moved:
            case TouchPhase::stationary: v->touchesMoved(mine, event); break;
            case TouchPhase::ended: v->touchesEnded(mine, event); break;
            case TouchPhase::cancelled: v->touchesCancelled(mine, event); break;
        }
    }
}

// The list is built before send() is called, because send() erases from touches_. Each touch is
// cancelled at its last known location.
void TouchDispatcher::cancelAll(double timestamp) {
    std::vector<TouchInput> changes;
    for (const auto& [id, t] : touches_) changes.push_back({id, TouchPhase::cancelled, t->location_});
    if (!changes.empty()) send(changes, timestamp);
}

// A recogniser that has ended still blocks until it is reset, so a second one can't recognise from
// the same lift unless a delegate allows both.
bool TouchDispatcher::isBlocked(const GestureRecognizer& recognizer) const {
    auto& self = const_cast<GestureRecognizer&>(recognizer);
    for (const auto& other : engaged()) {
        if (other.get() == &recognizer) continue;
        const GestureState s = other->state();
        if (s != GestureState::began && s != GestureState::changed && s != GestureState::ended) continue;
        if (!simultaneous(self, *other)) return true;
    }
    return false;
}

// Rivals still in possible fail first, then the waiting ones are retried, and last the views lose
// the touches. engaged() returns a new list of strong pointers each time, so the callbacks may
// change engaged_ without upsetting the loops.
void TouchDispatcher::recognized(GestureRecognizer& recognizer) {
    for (const auto& other : engaged()) {
        if (other.get() == &recognizer || other->state() != GestureState::possible) continue;
        if (!simultaneous(recognizer, *other)) other->commit(GestureState::failed);
    }
    // Those waiting for this one to fail can now decide.
    for (const auto& other : engaged())
        if (other.get() != &recognizer && other->waiting_) other->retryWaiting();
    if (!recognizer.cancelsTouchesInView) return;
    std::map<View*, TouchSet> taken;
    TouchSet all;
    for (const auto& [id, t] : touches_) all.push_back(t);
    for (const auto& t : recognizer.touches_) {
        if (t->cancelledForView_) continue;
        // Marked even when the view has not seen the touch yet, which keeps deliver() from
        // starting it there. Only views that saw it begin are sent touchesCancelled.
        t->cancelledForView_ = true;
        if (t->deliveredToView_ && t->view()) taken[t->view()].push_back(t);
    }
    const TouchEvent event(all, all.empty() ? 0 : all.front()->timestamp());
    for (auto& [view, touches] : taken) view->touchesCancelled(touches, event);
}

void TouchDispatcher::failed(GestureRecognizer& recognizer) {
    for (const auto& other : engaged())
        if (other.get() != &recognizer && other->waiting_) other->retryWaiting();
}

// Resets come first because the erase reads engaged_ after them. A recogniser that was listed but
// never handed a touch has the flag unset and is dropped as well.
void TouchDispatcher::resetFinished() {
    for (const auto& r : engaged()) r->resetIfFinished();
    std::erase_if(engaged_, [](const auto& weak) {
        auto r = weak.lock();
        return !r || !r->engaged_;
    });
}

}  // namespace pellix::ui
