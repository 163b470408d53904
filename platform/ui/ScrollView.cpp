#include "platform/ui/ScrollView.hpp"

#include <algorithm>

#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"

namespace pellix::ui {

// Lets the pan begin only where it can move the content, so a view that cannot scroll leaves the
// touches to its controls.
class ScrollView::PanGate : public GestureRecognizerDelegate {
public:
    explicit PanGate(ScrollView& owner) : owner_(owner) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override {
        return owner_.movesHorizontally() || owner_.movesVertically();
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

ScrollView::~ScrollView() {
    pan_->removeTarget(this);
    pan_->delegate.reset();
}

core::Point2D ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

core::Point2D ScrollView::maximumContentOffset() const {
    const core::Point2D low = minimumContentOffset();
    const core::Size2D size = bounds().size;
    return {std::max(low.x, contentSize_.width + contentInset_.right - size.width),
            std::max(low.y, contentSize_.height + contentInset_.bottom - size.height)};
}

core::Point2D ScrollView::clampedContentOffset(core::Point2D offset) const {
    const core::Point2D low = minimumContentOffset(), high = maximumContentOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

void ScrollView::applyOffset(core::Point2D offset) {
    if (offset == contentOffset()) return;
    setBounds({offset, bounds().size});
    contentOffsetDidChange();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(core::Point2D offset, bool animated) {
    if (!animated) {
        applyOffset(offset);
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(scrollAnimationDuration, [&] { applyOffset(offset); }, [weak](bool) {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
            if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
    });
}

void ScrollView::setContentSize(core::Size2D size) {
    contentSize_ = size;
    if (!dragging_) applyOffset(clampedContentOffset(contentOffset()));
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
    if (insets == contentInset_) return;
    const core::Point2D restingBefore = minimumContentOffset();
    core::Point2D offset = contentOffset();
    contentInset_ = insets;
    if (offset.x == restingBefore.x) offset.x = -insets.left;
    if (offset.y == restingBefore.y) offset.y = -insets.top;
    applyOffset(dragging_ ? offset : clampedContentOffset(offset));
    contentInsetDidChange();
}

bool ScrollView::movesHorizontally() const {
    return alwaysBounceHorizontal || contentSize_.width + contentInset_.left + contentInset_.right > bounds().width();
}

bool ScrollView::movesVertically() const {
    return alwaysBounceVertical || contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height();
}

void ScrollView::setPinchGestureRecognizer(std::shared_ptr<PinchGestureRecognizer> pinch) {
    if (pinch_) removeGestureRecognizer(pinch_.get());
    pinch_ = std::move(pinch);
    if (pinch_) addGestureRecognizer(pinch_);
}

void ScrollView::stopScrollAnimation() {
    // The content stays where it is shown now.
    const core::Rect2D shown = layer().presentation().bounds;
    for (const auto& key : layer().animationKeys())
        if (key.rfind("view.bounds", 0) == 0) layer().removeAnimation(key);
    applyOffset(shown.origin);
}

void ScrollView::handlePan() {
    const GestureState state = pan_->state();
    if (state == GestureState::began) {
        stopScrollAnimation();
        dragging_ = true;
        dragStart_ = contentOffset();
        if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
        return;
    }
    if (state == GestureState::changed) {
        const core::Point2D moved = pan_->translationIn(this);
        const core::Point2D low = minimumContentOffset(), high = maximumContentOffset();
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
        dragging_ = false;
        if (auto d = delegate()) d->scrollViewDidEndDragging(*this);
        const core::Point2D rest = clampedContentOffset(contentOffset());
        if (rest != contentOffset()) setContentOffset(rest, true);
    }
}

}  // namespace pellix::ui
