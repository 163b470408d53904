// Strokes: each segment under the finger is stamped into the brush's mask, recorded for the
// stroke undo, and the current pass is shown through the mask; the lift ends the stroke as the
// tool does and makes it one undo step.
#include <cmath>

#include "canvas/MetalCanvasView.hpp"

namespace pellix {

std::optional<core::Point2D> MetalCanvasView::flipped(core::Point2D point) const {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
    return core::Point2D{point.x, bounds().size.height - point.y};
}

void MetalCanvasView::postTouchNotification(const char* name) { core::NotificationCenter::defaultCenter().post(name); }

void MetalCanvasView::strokeSegment(core::Point2D from, core::Point2D to) {
    brushShader()->renderLineFromPoint(Point(from), Point(to));
    pbUndoManager()->record({{"from", from}, {"to", to}});
    strokePainted_ = true;
}

void MetalCanvasView::touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) {
    if (touches.empty()) return;
    if (eyelashHandlesTakeTouch(touches, ui::TouchPhase::began)) return;
    const auto delegate = canvasViewDelegate.lock();
    if (delegate && delegate->handleTouchesBegan(touches, event)) return;
    if (touches.size() > 1) {
        // Fingers that come down together pinch the canvas's zoom: they begin no stroke, and the
        // zoom stays on for them.
        strokePass_.reset();
        strokeHasPass_ = false;
        return;
    }
    if (currentBlend && hasPicture()) pbUndoManager()->recordSnapshot();
    strokePass_ = currentBlend;
    strokeHasPass_ = currentBlend != nullptr;
    strokePainted_ = false;
    firstTouch = true;
    location = flipped(touches.front()->locationIn(this));
    if (auto* reshape = currentReshapePass(); reshape && location) reshape->reshapeDrawTouchesBeganWithLocation(*location);
    postTouchNotification(MetalCanvasViewTouchStarted);
}

void MetalCanvasView::touchesMoved(const ui::TouchSet& touches, const ui::TouchEvent& event) {
    if (touches.empty()) return;
    if (eyelashHandlesTakeTouch(touches, ui::TouchPhase::moved)) return;
    const auto delegate = canvasViewDelegate.lock();
    if (delegate && delegate->handleTouchesMoved(touches, event)) return;
    if (!strokeOnCurrentPass() || !hasPicture()) return;
    if (firstTouch) firstTouch = false;
    else location = flipped(touches.front()->locationIn(this));
    previousLocation = flipped(touches.front()->previousLocationIn(this));
    if (currentFacePass()) return;  // these tools do not paint
    // A position that is not a number draws nothing and is not recorded.
    if (!location || !previousLocation) return;
    strokeSegment(*previousLocation, *location);
    if (auto* reshape = currentReshapePass()) reshape->reshapeDrawTouchesMovedWithLocation(*location, *previousLocation);
    renderCurrentBlend();
}

void MetalCanvasView::touchesEnded(const ui::TouchSet& touches, const ui::TouchEvent& event) {
    if (touches.empty()) return;
    if (eyelashHandlesTakeTouch(touches, ui::TouchPhase::ended)) return;
    const auto delegate = canvasViewDelegate.lock();
    if (delegate && delegate->handleTouchesEnded(touches, event)) return;
    if (!strokeHasPass_ && !currentBlend) return;
    if (!strokeOnCurrentPass() || !hasPicture()) {
        // The tool changed during the stroke: the stroke ended with it.
        postTouchNotification(MetalCanvasViewTouchEnded);
        return;
    }
    if (firstTouch) {
        firstTouch = false;
        previousLocation = flipped(touches.front()->previousLocationIn(this));
    }
    if (auto* reshape = currentReshapePass()) {
        renderCurrentBlend();
        reshape->reshapeDrawTouchesEnded();
        registerUndoState();
    } else if (auto* inpaint = currentInpaintPass()) {
        // A tap paints nothing, so changes nothing and makes no step.
        if (strokePainted_) {
            inpaintStrokeEnded(*inpaint);
            registerUndoState();
        }
    } else if (!currentFacePass()) {
        if (location && previousLocation) {
            strokeSegment(*previousLocation, *location);
            renderCurrentBlend();
        }
        registerUndoState();
    }
    postTouchNotification(MetalCanvasViewTouchEnded);
}

void MetalCanvasView::touchesCancelled(const ui::TouchSet& touches, const ui::TouchEvent&) {
    if (!touches.empty()) eyelashHandlesTakeTouch(touches, ui::TouchPhase::cancelled);
    postTouchNotification(MetalCanvasViewTouchEnded);
}

}  // namespace pellix
