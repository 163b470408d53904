#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/EdgeInsets.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {

class PanGestureRecognizer;
class PinchGestureRecognizer;
class TapGestureRecognizer;
class ScrollView;
class Window;

// What a scroll view tells its owner; every call has an empty default.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    // The subview shown at the zoom scale; none: the content does not zoom.
    virtual View* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    // A zoom by the fingers begins and ends (a pinch, or a double tap once its animation ended).
    virtual void scrollViewWillBeginZooming(ScrollView&, View* view) {}
    virtual void scrollViewDidEndZooming(ScrollView&, View* view, double scale) {}
    // The zoom scale changed, by the fingers or in code.
    virtual void scrollViewDidZoom(ScrollView&) {}
};

// A view that shows part of a larger content: its bounds' origin is the content offset, moved by a
// pan of one finger or more, or in code. The content insets add room around the content; an
// offset at rest lies between the minimum (the insets' top left) and the maximum (the content's far
// edges plus the insets). Dragging past them follows the finger at half the rate when the view
// bounces, and springs back on release.
//
// Zooming: the delegate's zooming view is shown at the zoom scale (its transform scales it about
// the content's top left) and the content size follows it. The view zooms while its maximum scale
// is above its minimum: a pinch zooms about the fingers' centre (past the limits at a damped rate
// when `bouncesZoom`, springing back when the fingers lift) and, when asked for, a double tap zooms
// in about the tap or back out to the minimum. The offset stays within the scrolling limits.
//
// The pan recogniser always exists; the pinch recogniser exists while the view zooms (or once a
// subclass installs one). Either can be switched off alone. Main thread only.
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
    // The insets that centre content of that size on each axis where it is smaller than the view.
    EdgeInsets insetsCentering(core::Size2D content) const;

    // Dragging beyond the limits is allowed (at half the rate) and springs back.
    bool bounces = true;
    // A drag moves the content along the axis even when the content fits.
    bool alwaysBounceHorizontal = false;
    bool alwaysBounceVertical = false;
    // A drag ends on a whole page: a multiple of the view's size from the origin.
    bool pagingEnabled = false;
    bool isDragging() const { return dragging_; }
    // Whether a drag moves the content (the pan recogniser is on).
    bool isScrollEnabled() const;
    void setScrollEnabled(bool enabled);
    // How far the content glides on after a fling: it slows by this factor every millisecond, so
    // it travels the release velocity × rate / (1000 × (1 − rate)). 0, as at first, stops it where
    // the finger leaves it.
    double decelerationRate = 0;
    static constexpr double decelerationRateNormal = 0.998;
    static constexpr double decelerationRateFast = 0.99;
    // Thin bars at the right and the bottom edges show which part of the content is in sight while
    // a finger moves it, on an axis whose content is larger than the view.
    bool showsHorizontalScrollIndicator = true;
    bool showsVerticalScrollIndicator = true;
    // The bar of an axis (0: horizontal, 1: vertical), while it shows.
    std::shared_ptr<Layer> scrollIndicator(int axis) const;

    // Calls the observer after each change of the content offset, until the token is released.
    [[nodiscard]] std::shared_ptr<core::ObserverToken> observeContentOffset(std::function<void(ScrollView&)> observer);

    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
    const std::shared_ptr<PinchGestureRecognizer>& pinchGestureRecognizer() const { return pinch_; }

    double zoomScale() const { return zoomScale_; }
    // Kept within the limits, keeping the content point at the middle of the view where it was; a
    // scale that is not a positive number changes nothing. The delegate hears that it zoomed.
    void setZoomScale(double scale, bool animated = false);
    // The largest zoom at which the rectangle (in the zooming view's own points) fits the view,
    // within the limits, with the rectangle's centre brought to the view's middle as far as the
    // scrolling limits allow. A rectangle of no area or not of numbers changes nothing.
    void zoomToRect(const core::Rect2D& rect, bool animated);
    double minimumZoomScale() const { return minimumZoomScale_; }
    double maximumZoomScale() const { return maximumZoomScale_; }
    // A limit that is not a positive number is refused; a maximum below the minimum counts as the
    // minimum. The zoom scale itself stays until it is next set.
    void setMinimumZoomScale(double scale);
    void setMaximumZoomScale(double scale);
    bool zoomingEnabled() const { return maximumZoomScale_ > minimumZoomScale_; }
    // A pinch past the limits follows the fingers at a damped rate and springs back on release.
    bool bouncesZoom = true;
    bool isZooming() const { return zooming_; }

    // A double tap zooms in by `doubleTapZoomFactor` about the tap, or back out to the minimum
    // (the whole zooming view centred) when zoomed in; animated.
    bool zoomsOnDoubleTap() const { return doubleTap_ != nullptr; }
    void setZoomsOnDoubleTap(bool zooms);
    double doubleTapZoomFactor = 2;
    const std::shared_ptr<TapGestureRecognizer>& doubleTapGestureRecognizer() const { return doubleTap_; }

    static constexpr double zoomAnimationDuration = 0.3;

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    static constexpr double scrollAnimationDuration = 0.3;

    // The mouse wheel turned over the view by `notches` (y above 0: away from the user; x above 0:
    // to the right). The content moves as a short drag would (the delegate hears a drag begin and
    // end), `wheelStep` points a notch or a page a notch when paging, within the limits: along the
    // wheel's axis, or sideways for a vertical wheel when the content only scrolls sideways. False,
    // and nothing moves, when the view cannot scroll that way: its content does not scroll along
    // that axis or is at its end that way, the user may not scroll it (its pan is off), or it
    // zooms (the wheel zooms those).
    bool scrollByWheel(core::Point2D notches);
    static constexpr double wheelStep = 50;

protected:
    // Zooming scroll views install their pinch recogniser here (none removes it).
    void setPinchGestureRecognizer(std::shared_ptr<PinchGestureRecognizer> pinch);
    // The content offset changed (in code or by a drag), before the delegate hears of it.
    virtual void contentOffsetDidChange() {}
    virtual void contentInsetDidChange() {}
    // Where a drag that ends comes to rest, from where it would (`proposed`, a page when paging)
    // and the velocity of the content offset in points per second; kept within the limits after.
    virtual core::Point2D targetContentOffset(core::Point2D proposed, core::Point2D velocity) { return proposed; }

private:
    class PanGate;
    View* zoomingView() const;
    double clampedZoom(double scale) const;
    // Beyond a limit the zoom goes on at the square root of the fingers' ratio past it.
    double pinchedZoom(double wanted) const;
    // Shows the zooming view at the scale and sizes the content to it.
    void applyZoom(double scale);
    // Zooms with the content point `middle` (in the zooming view's own points) at the view's middle.
    void zoomAbout(double zoom, core::Point2D middle, bool animated, std::function<void(bool)> completion = {});
    void updatePinch();
    void handlePinch();
    void handleDoubleTap();
    bool movesHorizontally() const;
    bool movesVertically() const;
    // The content is larger than the view along the axis (with its insets).
    bool overflowsHorizontally() const;
    bool overflowsVertically() const;
    void handlePan();
    core::Point2D pageAfterDrag() const;
    // Where the content glides to from the offset at the fling's velocity (content points per second).
    core::Point2D glideEnd(core::Point2D offset, core::Point2D velocity) const;
    void stopScrollAnimation();
    void applyOffset(core::Point2D offset);
    // Places the indicators over the part of the content in sight, above the content.
    void showScrollIndicators();
    // Fades them out once `after` seconds have passed, unless a drag shows them again.
    void fadeScrollIndicators(double after);

    struct OffsetObserver;

    core::Size2D contentSize_;
    EdgeInsets contentInset_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PanGate> panGate_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    bool ownPinch_ = false;  // installed by the zoom (not by a subclass)
    std::shared_ptr<TapGestureRecognizer> doubleTap_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    core::Point2D dragStart_;
    bool dragging_ = false;
    double zoomScale_ = 1, minimumZoomScale_ = 1, maximumZoomScale_ = 1;
    double zoomAtPinchStart_ = 1;
    core::Point2D pinchAnchor_;  // the content point under the fingers, in the zooming view's own points
    bool zooming_ = false;
    std::shared_ptr<Layer> indicators_[2];
    std::vector<std::weak_ptr<OffsetObserver>> offsetObservers_;
};

// The mouse wheel turned over a point of the window (window points): the innermost scroll view
// under the point that can scroll that way scrolls. False when none does, and the wheel is the
// host's to use otherwise; a zooming scroll view on the way ends the search with false.
bool sendWheel(Window& window, core::Point2D at, core::Point2D notches);

}  // namespace pellix::ui
