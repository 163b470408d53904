#pragma once
#include <memory>

#include "platform/ui/EdgeInsets.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {

class PanGestureRecognizer;
class PinchGestureRecognizer;
class ScrollView;

// What a scroll view tells its owner; every call has an empty default.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

// A view that shows part of a larger content: its bounds' origin is the content offset, moved by a
// pan of one finger or more, or in code. The content insets add room around the content; an
// offset at rest lies between the minimum (the insets' top left) and the maximum (the content's far
// edges plus the insets). Dragging past them follows the finger at half the rate when the view
// bounces, and springs back on release.
//
// The pan recogniser always exists; the pinch recogniser exists only once zooming installs one.
// Either can be switched off alone. Main thread only.
class ScrollView : public View {
public:
    explicit ScrollView(core::Rect2D frame = {});
    ~ScrollView() override;

    core::Point2D contentOffset() const { return bounds().origin; }
    void setContentOffset(core::Point2D offset, bool animated = false);
    core::Size2D contentSize() const { return contentSize_; }
    // An offset left outside the new limits is brought back inside, unless a finger holds it.
    void setContentSize(core::Size2D size);
    const EdgeInsets& contentInset() const { return contentInset_; }
    // An offset resting at the old minimum on an axis moves to the new minimum.
    void setContentInset(const EdgeInsets& insets);
    core::Point2D minimumContentOffset() const;
    core::Point2D maximumContentOffset() const;
    // The offset brought within the limits.
    core::Point2D clampedContentOffset(core::Point2D offset) const;

    // Dragging beyond the limits is allowed (at half the rate) and springs back.
    bool bounces = true;
    // A drag moves the content along the axis even when the content fits.
    bool alwaysBounceHorizontal = false;
    bool alwaysBounceVertical = false;
    bool isDragging() const { return dragging_; }

    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
    const std::shared_ptr<PinchGestureRecognizer>& pinchGestureRecognizer() const { return pinch_; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    static constexpr double scrollAnimationDuration = 0.3;

protected:
    // Zooming scroll views install their pinch recogniser here (none removes it).
    void setPinchGestureRecognizer(std::shared_ptr<PinchGestureRecognizer> pinch);
    // The content offset changed (in code or by a drag), before the delegate hears of it.
    virtual void contentOffsetDidChange() {}
    virtual void contentInsetDidChange() {}

private:
    class PanGate;
    bool movesHorizontally() const;
    bool movesVertically() const;
    void handlePan();
    void stopScrollAnimation();
    void applyOffset(core::Point2D offset);

    core::Size2D contentSize_;
    EdgeInsets contentInset_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PanGate> panGate_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    core::Point2D dragStart_;
    bool dragging_ = false;
};

}  // namespace pellix::ui
