/*
 * Shows the view its delegate names at a zoom scale and keeps the scroll offset in step with it. A
 * scale set in code and a pinch take the same path: clamp the scale, apply it to the view and the
 * content size, then set the offset and tell the delegate. The offset comes after the content size
 * because its limits are worked out for the new zoom. The state of a pinch lives from its began
 * event to its end.
 */
#include "face/MaskEditingScrollView.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/PinchGestureRecognizer.hpp"

namespace pellix {
namespace {
bool isFinite(core::Point2D p) { return std::isfinite(p.x) && std::isfinite(p.y); }
}  // namespace

MaskEditingScrollView::MaskEditingScrollView(core::Rect2D frame) : ui::ScrollView(frame) {
    auto pinch = std::make_shared<ui::PinchGestureRecognizer>();
    pinch->addTarget(this, [this](ui::GestureRecognizer&) { handlePinch(); });
    setPinchGestureRecognizer(pinch);
}

MaskEditingScrollView::~MaskEditingScrollView() { pinchGestureRecognizer()->removeTarget(this); }

std::shared_ptr<MaskEditingScrollViewDelegate> MaskEditingScrollView::zoomDelegate() const {
    return std::dynamic_pointer_cast<MaskEditingScrollViewDelegate>(delegate());
}

ui::View* MaskEditingScrollView::zoomingView() const {
    const auto d = zoomDelegate();
    return d ? d->viewForZoomingInScrollView(const_cast<MaskEditingScrollView&>(*this)) : nullptr;
}

double MaskEditingScrollView::clampedZoom(double scale) const {
    // std::clamp needs its bounds in order, so a maximum set below the minimum gives way to the
    // minimum.
    return std::clamp(scale, minimumZoomScale, std::max(minimumZoomScale, maximumZoomScale));
}

void MaskEditingScrollView::applyZoom(double scale) {
    zoomScale_ = scale;
    ui::View* view = zoomingView();
    if (!view) return;
    const core::Size2D size = view->bounds().size;
    view->setTransform(core::Affine::scale(scale, scale));
    // Scaling works about the centre, so the centre moves to keep the top left at the origin: 400
    // points wide at scale 2 is centred at 400 and spans 0 to 800.
    view->setCenter({size.width * scale / 2, size.height * scale / 2});
    setContentSize({size.width * scale, size.height * scale});
}

void MaskEditingScrollView::setZoomScale(double scale) {
    // The negated test also refuses NaN, which fails every comparison.
    if (!(scale > 0) || !std::isfinite(scale)) return;
    const core::Size2D visible = bounds().size;
    const core::Point2D offset = contentOffset();
    const core::Point2D middle{(offset.x + visible.width / 2) / zoomScale_, (offset.y + visible.height / 2) / zoomScale_};
    const double zoom = clampedZoom(scale);
    applyZoom(zoom);
    // With 300 points visible, offset 100 and zoom 1, the middle is 250; at zoom 2 the offset
    // becomes 250 * 2 - 150 = 350.
    setContentOffset(clampedContentOffset({middle.x * zoom - visible.width / 2, middle.y * zoom - visible.height / 2}));
    if (auto d = zoomDelegate()) d->scrollViewDidZoom(*this);
}

void MaskEditingScrollView::handlePinch() {
    ui::View* view = zoomingView();
    const auto& pinch = *pinchGestureRecognizer();
    const ui::GestureState state = pinch.state();
    if (state == ui::GestureState::began) {
        // Without a view zooming_ stays false, so the rest of this pinch is ignored.
        if (!view) return;
        const core::Point2D anchor = pinch.locationIn(view);
        if (!isFinite(anchor)) return;
        zooming_ = true;
        zoomAtPinchStart_ = zoomScale_;
        pinchAnchor_ = anchor;
        if (auto d = zoomDelegate()) d->scrollViewWillBeginZooming(*this, view);
    } else if (state == ui::GestureState::changed && zooming_) {
        // Scaled from the zoom at the start, since multiplying the current zoom would compound the
        // pinch with each event.
        const double zoom = clampedZoom(zoomAtPinchStart_ * pinch.scale());
        const core::Point2D fingers = pinch.locationIn(this);
        if (!std::isfinite(zoom) || !isFinite(fingers)) return;
        // The anchor stays under the fingers: where they are within the visible part.
        const core::Point2D offset = contentOffset();
        const core::Point2D within{fingers.x - offset.x, fingers.y - offset.y};
        applyZoom(zoom);
        setContentOffset(clampedContentOffset({pinchAnchor_.x * zoom - within.x, pinchAnchor_.y * zoom - within.y}));
        if (auto d = zoomDelegate()) d->scrollViewDidZoom(*this);
    } else if ((state == ui::GestureState::ended || state == ui::GestureState::cancelled) && zooming_) {
        zooming_ = false;
        if (auto d = zoomDelegate()) d->scrollViewDidEndZooming(*this, view, zoomScale_);
    }
}

}  // namespace pellix
