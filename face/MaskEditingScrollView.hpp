#pragma once
#include "platform/ui/ScrollView.hpp"

namespace pellix {

class MaskEditingScrollView;

// What the mask editor's scroll view tells its owner about zooming, besides scrolling.
class MaskEditingScrollViewDelegate : public ui::ScrollViewDelegate {
public:
    // The subview that zooms; none: the content does not zoom.
    virtual ui::View* viewForZoomingInScrollView(MaskEditingScrollView&) { return nullptr; }
    virtual void scrollViewDidZoom(MaskEditingScrollView&) {}
    virtual void scrollViewWillBeginZooming(MaskEditingScrollView&, ui::View*) {}
    virtual void scrollViewDidEndZooming(MaskEditingScrollView&, ui::View*, double scale) {}
};

// The scroll view of the mask editor: its delegate's zooming view is shown at the zoom scale (its
// frame, and the content size, are its bounds scaled from the top left), and a pinch zooms about
// the fingers' centre and moves the content with it, between the minimum and maximum zoom scales.
// The offset stays within the scrolling limits. Main thread only.
class MaskEditingScrollView : public ui::ScrollView {
public:
    explicit MaskEditingScrollView(core::Rect2D frame = {});
    ~MaskEditingScrollView() override;

    double zoomScale() const { return zoomScale_; }
    // Clamped to the limits, keeping the content point at the middle of the view where it was;
    // a scale that is not a positive number changes nothing.
    void setZoomScale(double scale);
    double minimumZoomScale = 1;
    double maximumZoomScale = 1;
    bool isZooming() const { return zooming_; }

private:
    std::shared_ptr<MaskEditingScrollViewDelegate> zoomDelegate() const;
    ui::View* zoomingView() const;
    double clampedZoom(double scale) const;
    // Shows the zooming view at the scale and sizes the content to it.
    void applyZoom(double scale);
    void handlePinch();

    double zoomScale_ = 1;
    double zoomAtPinchStart_ = 1;
    core::Point2D pinchAnchor_;  // the content point under the fingers, in the zooming view's own points
    bool zooming_ = false;
};

}  // namespace pellix
