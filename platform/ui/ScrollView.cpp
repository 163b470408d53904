/*
 * Keeps the content offset in the view's bounds origin and moves it by drag, wheel, pinch, double
 * tap or call. These paths end in applyOffset, which stores the offset and then tells the delegate
 * and the observers. Zooming resizes the content through applyZoom before the new offset is
 * clamped, because the limits depend on the content size. While dragging_ is set, size changes do
 * not clamp and the wheel moves nothing; while zooming_ is set, the pan yields to the pinch.
 * During an animation the stored offset is the destination, and the layer's presentation tells
 * where the content is seen.
 */
#include "platform/ui/ScrollView.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.hpp"
#include "platform/ui/Animation.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::ui {
namespace {
bool isFinite(core::Point2D p) { return std::isfinite(p.x) && std::isfinite(p.y); }
// NaN fails the first comparison, so zero, negative, infinite and NaN scales are all refused.
bool isScale(double s) { return s > 0 && std::isfinite(s); }

constexpr double indicatorThickness = 3;
constexpr double indicatorInset = 2;
constexpr double indicatorFadeSeconds = 0.25;
}  // namespace

// One observer of the content offset; the token is its only owner.
struct ScrollView::OffsetObserver : core::ObserverToken {
    explicit OffsetObserver(std::function<void(ScrollView&)> f) : callback(std::move(f)) {}
    std::function<void(ScrollView&)> callback;
};

// Lets the pan begin only where it can move the content along the drag, so a view that cannot
// scroll that way leaves the touches to its controls, or to a scroll view around it that can.
class ScrollView::PanGate : public GestureRecognizerDelegate {
public:
    explicit PanGate(ScrollView& owner) : owner_(owner) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override {
        const core::Point2D t = owner_.pan_->translationIn(nullptr);
        // The larger component decides: a drag of (10, 3) asks only for horizontal movement, so a
        // view that moves only vertically refuses it. With equal components either axis will do.
        if (std::abs(t.x) > std::abs(t.y)) return owner_.movesHorizontally();
        if (std::abs(t.y) > std::abs(t.x)) return owner_.movesVertically();
        return owner_.movesHorizontally() || owner_.movesVertically();
    }
    // Two fingers both pinch and move the content.
    bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& other) override {
        return &other == owner_.pinch_.get();
    }

private:
    ScrollView& owner_;
};

ScrollView::ScrollView(core::Rect2D frame)
    : View(frame), pan_(std::make_shared<PanGestureRecognizer>()), panGate_(std::make_shared<PanGate>(*this)) {
    setClipsToBounds(true);
    pan_->delegate = panGate_;
    pan_->addTarget(this, [this](GestureRecognizer&) { handlePan(); });
    addGestureRecognizer(pan_);
}

// The recognizers are shared objects that may outlive the view. Their targets capture this and the
// gate holds a reference to the view, so both are detached here.
ScrollView::~ScrollView() {
    pan_->removeTarget(this);
    pan_->delegate.reset();
    if (pinch_) pinch_->removeTarget(this);
    if (doubleTap_) doubleTap_->removeTarget(this);
}

core::Point2D ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

core::Point2D ScrollView::maximumContentOffset() const {
    const core::Point2D low = minimumContentOffset();
    const core::Size2D size = bounds().size;
    // The upper limit never falls below the lower one, which std::clamp requires. Without insets,
    // content 300 wide in a view 100 wide ends at 200, while content 50 wide has the single
    // position 0.
    return {std::max(low.x, contentSize_.width + contentInset_.right - size.width),
            std::max(low.y, contentSize_.height + contentInset_.bottom - size.height)};
}

core::Point2D ScrollView::clampedContentOffset(core::Point2D offset) const {
    const core::Point2D low = minimumContentOffset(), high = maximumContentOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

EdgeInsets ScrollView::insetsCentering(core::Size2D content) const {
    const core::Size2D size = bounds().size;
    // Content 60 wide in a view 100 wide gets 20 on either side; content larger than the view gets
    // no inset along that axis.
    const double horizontal = size.width >= content.width ? (size.width - content.width) * 0.5 : 0;
    const double vertical = size.height >= content.height ? (size.height - content.height) * 0.5 : 0;
    return {vertical, horizontal, vertical, horizontal};
}

// The offset is stored before anyone is told, so every callback reads the new value. An unchanged
// offset returns early and notifies nobody, which also ends the recursion when a callback sets the
// same offset again. No clamping happens here, because a drag may pass the limits.
void ScrollView::applyOffset(core::Point2D offset) {
    if (offset == contentOffset()) return;
    setBounds({offset, bounds().size});
    contentOffsetDidChange();
    if (dragging_) showScrollIndicators();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
    // Observers whose token is gone are dropped only at the next change of offset. One that
    // disappears during the round below is skipped because its weak pointer no longer locks.
    std::erase_if(offsetObservers_, [](const auto& o) { return o.expired(); });
    // Observers may come and go as they hear it: those present now hear it.
    const auto observers = offsetObservers_;
    for (const auto& weak : observers)
        if (auto observer = weak.lock()) observer->callback(*this);
}

// The view keeps only a weak reference, so the caller must hold the returned token for as long as
// it wants to hear changes. The callback is not run for the current offset.
std::shared_ptr<core::ObserverToken> ScrollView::observeContentOffset(std::function<void(ScrollView&)> observer) {
    auto token = std::make_shared<OffsetObserver>(std::move(observer));
    offsetObservers_.push_back(token);
    return token;
}

bool ScrollView::isScrollEnabled() const { return pan_->isEnabled(); }

void ScrollView::setScrollEnabled(bool enabled) { pan_->setEnabled(enabled); }

// Axis 0 is the horizontal bar and 1 the vertical one. A bar that was made but is not attached now
// counts as absent.
std::shared_ptr<Layer> ScrollView::scrollIndicator(int axis) const {
    const auto& bar = indicators_[axis];
    return bar && bar->superlayer() ? bar : nullptr;
}

void ScrollView::showScrollIndicators() {
    const core::Rect2D shown = bounds();
    const core::Size2D content{contentSize_.width + contentInset_.left + contentInset_.right,
                               contentSize_.height + contentInset_.top + contentInset_.bottom};
    for (int axis = 0; axis < 2; ++axis) {
        const bool horizontal = axis == 0;
        const double view = horizontal ? shown.width() : shown.height();
        const double whole = horizontal ? content.width : content.height;
        auto& bar = indicators_[axis];
        // The negated comparisons also hold for NaN, so a size that is not a number hides the bar
        // instead of placing it.
        if (!(horizontal ? showsHorizontalScrollIndicator : showsVerticalScrollIndicator) || !(whole > view) || !(view > 0)) {
            if (bar) bar->removeFromSuperlayer();
            continue;
        }
        if (!bar) {
            bar = std::make_shared<Layer>();
            bar->setBackgroundColor(Color::black().withAlpha(0.35));
            bar->setCornerRadius(indicatorThickness / 2);
        }
        // The bar's length and place along the track are the sight's share of the content.
        const double track = view - 2 * indicatorInset - indicatorThickness;
        // With no insets, a view of 100 on content of 400 has a track of 93. At offset 200 the
        // start is 0.5, the length 23.25 and the place along the track 46.5 + 2 = 48.5.
        const double start = (horizontal ? shown.minX() + contentInset_.left : shown.minY() + contentInset_.top) / whole;
        const double length = std::max(indicatorThickness * 2, track * view / whole);
        const double along = std::clamp(start * track, 0.0, track - length) + indicatorInset;
        // A fade left from an earlier drag must go first, or it would keep hiding the bar that is
        // shown again here.
        bar->removeAllAnimations();
        bar->setOpacity(1);
        // The bar is a sublayer of the scrolling layer, so its frame is in content coordinates.
        // Adding the visible origin keeps it at the edge of the view while the content moves.
        bar->setFrame(horizontal ? core::Rect2D{{shown.minX() + along, shown.maxY() - indicatorInset - indicatorThickness},
                                                {length, indicatorThickness}}
                                 : core::Rect2D{{shown.maxX() - indicatorInset - indicatorThickness, shown.minY() + along},
                                                {indicatorThickness, length}});
        layer().addSublayer(bar);  // above the content, wherever it was
    }
}

void ScrollView::fadeScrollIndicators(double after) {
    for (const auto& bar : indicators_) {
        if (!bar || !bar->superlayer()) continue;
        auto fade = std::make_shared<BasicAnimation>("opacity");
        fade->fromValue = AnimatedValue(1.0);
        fade->toValue = AnimatedValue(0.0);
        fade->beginTime = core::Clock::current().now() + after;
        fade->duration = indicatorFadeSeconds;
        // Filling both ways holds the bar visible during the delay and invisible after the end,
        // until the completion has removed it.
        fade->fillMode = FillMode::both;
        std::weak_ptr<Layer> weak = bar;
        fade->didStop = [weak](bool finished) {
            // Only a fade that ran to its end removes the bar; an interrupted one may belong to a
            // bar that a new drag is showing.
            if (auto gone = weak.lock(); gone && finished) gone->removeFromSuperlayer();
        };
        bar->addAnimation(fade, "fade");
    }
}

// The offset is taken as given, so callers that need it within the limits clamp it first. Only the
// animated form reports the end of scrolling to the delegate.
void ScrollView::setContentOffset(core::Point2D offset, bool animated) {
    if (!animated) {
        applyOffset(offset);
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    // The change borrows offset by reference and so must run within this call. The completion
    // comes later, when the view may be gone, and therefore holds it weakly.
    View::animate(scrollAnimationDuration, [&] { applyOffset(offset); }, [weak](bool) {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
            if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
    });
}

void ScrollView::setContentSize(core::Size2D size) {
    contentSize_ = size;
    // During a drag the content may be stretched past its limits, and clamping would pull it from
    // under the finger. The end of the drag clamps it instead.
    if (!dragging_) applyOffset(clampedContentOffset(contentOffset()));
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
    if (insets == contentInset_) return;
    const core::Point2D restingBefore = minimumContentOffset();
    core::Point2D offset = contentOffset();
    contentInset_ = insets;
    // Content resting at its start stays there under the new insets: at offset 0 with no top
    // inset, a new top inset of 20 moves it to -20. Any other position is kept, subject to the
    // clamp below.
    if (offset.x == restingBefore.x) offset.x = -insets.left;
    if (offset.y == restingBefore.y) offset.y = -insets.top;
    applyOffset(dragging_ ? offset : clampedContentOffset(offset));
    contentInsetDidChange();
}

bool ScrollView::overflowsHorizontally() const {
    return contentSize_.width + contentInset_.left + contentInset_.right > bounds().width();
}

bool ScrollView::overflowsVertically() const {
    return contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height();
}

bool ScrollView::movesHorizontally() const { return alwaysBounceHorizontal || overflowsHorizontally(); }

bool ScrollView::movesVertically() const { return alwaysBounceVertical || overflowsVertically(); }

void ScrollView::setPinchGestureRecognizer(std::shared_ptr<PinchGestureRecognizer> pinch) {
    if (pinch_) {
        pinch_->removeTarget(this);
        removeGestureRecognizer(pinch_.get());
    }
    pinch_ = std::move(pinch);
    // A recognizer set from outside is not the view's own, so updatePinch leaves it in place when
    // zooming is turned off.
    ownPinch_ = false;
    if (pinch_) addGestureRecognizer(pinch_);
}

// ---- Zooming ----

View* ScrollView::zoomingView() const {
    const auto d = delegate();
    return d ? d->viewForZoomingInScrollView(const_cast<ScrollView&>(*this)) : nullptr;
}

double ScrollView::clampedZoom(double scale) const {
    // If the maximum lies below the minimum, the minimum wins and the range stays valid for
    // std::clamp.
    return std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
}

double ScrollView::pinchedZoom(double wanted) const {
    const double limited = clampedZoom(wanted);
    if (!bouncesZoom || limited == wanted) return limited;
    // Past a limit the zoom follows by the square root of the excess: with a maximum of 4, a
    // wanted 9 gives 4 × √(9/4) = 6. With a minimum of 1, a wanted 0.25 gives 0.5.
    return limited * std::sqrt(wanted / limited);
}

void ScrollView::setMinimumZoomScale(double scale) {
    if (!isScale(scale)) return;
    minimumZoomScale_ = scale;
    updatePinch();
}

void ScrollView::setMaximumZoomScale(double scale) {
    if (!isScale(scale)) return;
    maximumZoomScale_ = scale;
    updatePinch();
}

void ScrollView::updatePinch() {
    if (zoomingEnabled() && !pinch_) {
        auto pinch = std::make_shared<PinchGestureRecognizer>();
        pinch->addTarget(this, [this](GestureRecognizer&) { handlePinch(); });
        setPinchGestureRecognizer(std::move(pinch));
        // Set after the call above, which clears the flag.
        ownPinch_ = true;
    } else if (!zoomingEnabled() && ownPinch_) {
        setPinchGestureRecognizer(nullptr);
    }
}

void ScrollView::setZoomsOnDoubleTap(bool zooms) {
    if (zooms == zoomsOnDoubleTap()) return;
    if (!zooms) {
        doubleTap_->removeTarget(this);
        removeGestureRecognizer(doubleTap_.get());
        doubleTap_.reset();
        return;
    }
    doubleTap_ = std::make_shared<TapGestureRecognizer>();
    doubleTap_->numberOfTapsRequired = 2;
    doubleTap_->addTarget(this, [this](GestureRecognizer&) { handleDoubleTap(); });
    addGestureRecognizer(doubleTap_);
}

void ScrollView::applyZoom(double scale) {
    zoomScale_ = scale;
    View* view = zoomingView();
    if (!view) return;
    const core::Size2D size = view->bounds().size;
    view->setTransform(core::Affine::scale(scale, scale));
    // Placing the centre at half the scaled size keeps the view's top left corner at the content
    // origin. A 100 × 200 view at zoom 2 gets its centre at (100, 200) and a content size of 200 ×
    // 400.
    view->setCenter({size.width * scale / 2, size.height * scale / 2});
    setContentSize({size.width * scale, size.height * scale});
}

// The middle is in the zooming view's unscaled coordinates. For a visible width of 100, middle x
// 80 at zoom 2 lies at 160, so the offset becomes 110. The zoom is applied first because clamping
// needs the new content size. The delegate hears of the zoom at once, even when it is animated.
void ScrollView::zoomAbout(double zoom, core::Point2D middle, bool animated, std::function<void(bool)> completion) {
    const core::Size2D visible = bounds().size;
    const auto change = [&] {
        applyZoom(zoom);
        setContentOffset(clampedContentOffset({middle.x * zoom - visible.width / 2, middle.y * zoom - visible.height / 2}));
    };
    if (animated) View::animate(zoomAnimationDuration, change, std::move(completion));
    else {
        change();
        if (completion) completion(true);
    }
    if (auto d = delegate()) d->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(double scale, bool animated) {
    if (!isScale(scale)) return;
    const core::Size2D visible = bounds().size;
    const core::Point2D offset = contentOffset();
    // The point now in the centre of the view stays there. At offset 100, width 200 and zoom 2, it
    // is (100 + 100) / 2 = 100 in unscaled coordinates.
    zoomAbout(clampedZoom(scale),
              {(offset.x + visible.width / 2) / zoomScale_, (offset.y + visible.height / 2) / zoomScale_}, animated);
}

void ScrollView::zoomToRect(const core::Rect2D& rect, bool animated) {
    const core::Size2D visible = bounds().size;
    if (rect.isEmpty() || !isFinite(rect.origin) || !std::isfinite(rect.width()) || !std::isfinite(rect.height())) return;
    // The smaller ratio lets the whole rectangle fit: 100 × 200 in a view of 300 × 400 gives
    // min(3, 2) = 2. A view without size gives 0, which the next check refuses.
    const double fits = std::min(visible.width / rect.width(), visible.height / rect.height());
    if (!isScale(fits)) return;
    zoomAbout(clampedZoom(fits), {rect.midX(), rect.midY()}, animated);
}

// A pinch takes effect only if it began over a zooming view with a finite location. Otherwise
// zooming_ stays false and its later states are ignored.
void ScrollView::handlePinch() {
    View* view = zoomingView();
    const PinchGestureRecognizer& pinch = *pinch_;
    const GestureState state = pinch.state();
    if (state == GestureState::began) {
        if (!view) return;
        const core::Point2D anchor = pinch.locationIn(view);
        if (!isFinite(anchor)) return;
        zooming_ = true;
        zoomAtPinchStart_ = zoomScale_;
        // The anchor is kept in the zooming view's own coordinates, which do not change as the
        // zoom does.
        pinchAnchor_ = anchor;
        if (auto d = delegate()) d->scrollViewWillBeginZooming(*this, view);
    }
    if ((state == GestureState::began || state == GestureState::changed) && zooming_) {
        const double wanted = zoomAtPinchStart_ * pinch.scale();
        const core::Point2D fingers = pinch.locationIn(this);
        if (!isScale(wanted) || !isFinite(fingers)) return;
        const double zoom = pinchedZoom(wanted);
        // The anchor stays under the fingers: where they are within the visible part.
        const core::Point2D offset = contentOffset();
        // Measured before applyZoom, which may itself shift the offset by clamping. With the
        // anchor at 50, zoom 2 and the fingers 30 into the view, the offset becomes 100 - 30 = 70.
        const core::Point2D within{fingers.x - offset.x, fingers.y - offset.y};
        applyZoom(zoom);
        setContentOffset(clampedContentOffset({pinchAnchor_.x * zoom - within.x, pinchAnchor_.y * zoom - within.y}));
        if (auto d = delegate()) d->scrollViewDidZoom(*this);
    } else if ((state == GestureState::ended || state == GestureState::cancelled) && zooming_) {
        zooming_ = false;
        const double rest = clampedZoom(zoomScale_);
        // A zoom stretched past a limit is animated back to it, such as from 6 to a maximum of 4.
        // One within the limits is left alone.
        if (rest != zoomScale_) setZoomScale(rest, true);
        if (auto d = delegate()) d->scrollViewDidEndZooming(*this, view, zoomScale_);
    }
}

void ScrollView::handleDoubleTap() {
    View* view = zoomingView();
    if (!view || !zoomingEnabled()) return;
    const core::Point2D at = doubleTap_->locationIn(view);
    if (!isFinite(at)) return;
    if (auto d = delegate()) d->scrollViewWillBeginZooming(*this, view);
    const bool zoomedIn = zoomScale_ > minimumZoomScale_;
    const core::Rect2D whole = view->bounds();
    // A view zoomed in at all returns to the minimum, centred on the whole; at the minimum it
    // zooms in about the tapped point.
    const double zoom = zoomedIn ? minimumZoomScale_ : clampedZoom(zoomScale_ * doubleTapZoomFactor);
    const core::Point2D middle = zoomedIn ? core::Point2D{whole.midX(), whole.midY()} : at;
    std::weak_ptr<View> weak = weak_from_this();
    zoomAbout(zoom, middle, true, [weak](bool) {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        // The zooming view is asked for again, since the one seen at the tap may be gone when the
        // animation ends.
        if (auto d = self->delegate()) d->scrollViewDidEndZooming(*self, self->zoomingView(), self->zoomScale());
    });
}

// The presented bounds are read before the animations are removed, because afterwards the layer
// would show the stored destination and the content would jump there.
void ScrollView::stopScrollAnimation() {
    // The content stays where it is shown now.
    const core::Rect2D shown = layer().presentation().bounds;
    for (const auto& key : layer().animationKeys())
        if (key.rfind("view.bounds", 0) == 0) layer().removeAnimation(key);
    applyOffset(shown.origin);
}

core::Point2D ScrollView::pageAfterDrag() const {
    // A drag of a fifth of a page turns to the next page that way; a shorter one goes back.
    const auto page = [](double start, double now, double size) {
        if (!(size > 0)) return now;
        // With pages of 100, a drag from 200 to 225 passes the threshold of 20 and goes to 300,
        // while one to 215 returns to 200. However long the drag, the page changes by one at most.
        const double from = std::round(start / size), moved = now - start;
        const double to = moved > size / 5 ? from + 1 : moved < -size / 5 ? from - 1 : from;
        return to * size;
    };
    const core::Point2D now = contentOffset();
    return {page(dragStart_.x, now.x, bounds().width()), page(dragStart_.y, now.y, bounds().height())};
}

void ScrollView::handlePan() {
    const GestureState state = pan_->state();
    if (state == GestureState::began) {
        // Stopping comes first, so that the drag starts from where a moving content is seen and
        // not from its destination.
        stopScrollAnimation();
        dragging_ = true;
        dragStart_ = contentOffset();
        if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
        return;
    }
    if (state == GestureState::changed) {
        if (zooming_) {
            // The pinch places the content under the fingers; the drag goes on from there.
            dragStart_ = contentOffset();
            // Start and translation are reset together; otherwise the movement made during the
            // pinch would be applied again once it ends.
            pan_->setTranslation({0, 0}, this);
            return;
        }
        const core::Point2D moved = pan_->translationIn(this);
        const core::Point2D low = minimumContentOffset(), high = maximumContentOffset();
        // The offset is worked out from the start and the whole translation each time, so the
        // halving past a limit does not build up. With a lower limit of 0, start 10 and a drag of
        // 50 want -40 and give -20 when bouncing, else 0.
        auto follow = [&](double start, double delta, double lo, double hi, bool moves) {
            if (!moves) return start;
            const double wanted = start - delta;
            if (wanted < lo) return bounces ? lo - (lo - wanted) / 2 : lo;
            if (wanted > hi) return bounces ? hi + (wanted - hi) / 2 : hi;
            return wanted;
        };
        applyOffset({follow(dragStart_.x, moved.x, low.x, high.x, movesHorizontally()),
                     follow(dragStart_.y, moved.y, low.y, high.y, movesVertically())});
        return;
    }
    if (state == GestureState::ended || state == GestureState::cancelled) {
        // Cleared before the content settles, so that applyOffset no longer shows the indicators
        // again and the fade below can run.
        dragging_ = false;
        if (auto d = delegate()) d->scrollViewDidEndDragging(*this);
        // The content moves against the finger.
        const core::Point2D fling = pan_->velocityIn(this);
        const core::Point2D velocity{-fling.x, -fling.y};
        const core::Point2D proposed = pagingEnabled ? pageAfterDrag() : glideEnd(contentOffset(), velocity);
        // The clamp comes last, so whatever targetContentOffset answers, the content comes to rest
        // within its limits.
        const core::Point2D rest = clampedContentOffset(targetContentOffset(proposed, velocity));
        const bool moves = rest != contentOffset();
        if (moves) setContentOffset(rest, true);
        fadeScrollIndicators(moves ? scrollAnimationDuration : 0);
    }
}

core::Point2D ScrollView::glideEnd(core::Point2D offset, core::Point2D velocity) const {
    if (!(decelerationRate > 0 && decelerationRate < 1) || !isFinite(velocity)) return offset;
    // The sum of a speed per second that shrinks by the rate every millisecond. A rate of 0.998
    // gives 0.998 / (1000 × 0.002) = 0.499, so 1000 points per second glide 499 points.
    const double seconds = decelerationRate / (1000 * (1 - decelerationRate));
    return {offset.x + (movesHorizontally() ? velocity.x * seconds : 0), offset.y + (movesVertically() ? velocity.y * seconds : 0)};
}

// ---- The wheel ----

bool ScrollView::scrollByWheel(core::Point2D notches) {
    if (zoomingEnabled() || !pan_->isEnabled() || !isFinite(notches)) return false;
    // Notches along each axis of the content: turning the wheel towards the user (or to the
    // right) brings in what lies below (or to the right).
    core::Point2D along{overflowsHorizontally() ? notches.x : 0, overflowsVertically() ? -notches.y : 0};
    // A plain wheel also scrolls content that overflows only sideways: one notch towards the user,
    // y = -1, becomes one step to the right.
    if (notches.x == 0 && !overflowsVertically() && overflowsHorizontally()) along.x = -notches.y;
    if (along.x == 0 && along.y == 0) return false;
    // The mouse moves one way at a time: a wheel while the button drags goes nowhere.
    if (dragging_) return true;
    // Whole pages from the page the content is going to (an earlier notch's may still be on its
    // way), or steps from where the content is seen.
    const auto page = [](double offset, double turned, double size) {
        if (turned == 0 || !(size > 0)) return offset;
        // Even a fraction of a notch turns one page: with pages of 100, 0.3 at offset 200 leads to
        // 300, and -2.4 rounds to two pages back, to 0.
        const double pages = std::copysign(std::max(1.0, std::round(std::abs(turned))), turned);
        return (std::round(offset / size) + pages) * size;
    };
    const core::Point2D now = pagingEnabled ? contentOffset() : layer().presentation().bounds.origin;
    const core::Point2D to = clampedContentOffset(
        pagingEnabled ? core::Point2D{page(now.x, along.x, bounds().width()), page(now.y, along.y, bounds().height())}
                      : core::Point2D{now.x + along.x * wheelStep, now.y + along.y * wheelStep});
    // At its end that way, the view leaves the wheel to one around it.
    if (to == now) return false;
    // The delegate hears a wheel step as a short drag, although dragging_ stays false.
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    if (pagingEnabled) {
        setContentOffset(to, true);
    } else {
        // Stopping must come before the new offset, since it stores the presented one and would
        // overwrite the step.
        stopScrollAnimation();
        applyOffset(to);
    }
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this);
    return true;
}

// Walks outwards from the view under the pointer until a scroll view takes the wheel, and answers
// whether one did. Layout runs first so the hit test sees current frames. A scroll view with
// zooming enabled ends the search, so those around it do not move either.
bool sendWheel(Window& window, core::Point2D at, core::Point2D notches) {
    if (Application::shared().isIgnoringInteractionEvents()) return false;
    window.layoutIfNeeded();
    for (View* view = window.hitTest(at, nullptr); view; view = view->superview()) {
        auto* scroller = dynamic_cast<ScrollView*>(view);
        if (!scroller) continue;
        if (scroller->zoomingEnabled()) return false;
        if (scroller->scrollByWheel(notches)) return true;
    }
    return false;
}

}  // namespace pellix::ui
