/*
 * Keeps an optional class map and, on each draw, renders it to a bitmap that is placed over the
 * view's bounds. Setting a map, or clearing it, only asks for a redraw.
 */
#include "face/DrawingSegmentationView.hpp"

#include <cmath>

#include "platform/ui/GraphicsContext.hpp"

namespace pellix {

void DrawingSegmentationView::setSegmentationmap(std::optional<SegmentationResultMLMultiArray> map) {
    segmentationmap_ = std::move(map);
    setNeedsDisplay();
}

void DrawingSegmentationView::draw(ui::GraphicsContext& context, const core::Rect2D&) const {
    if (!segmentationmap_) return;
    const core::Rect2D area = bounds();
    const double scale = context.deviceScale();
    // The bitmap is sized in device pixels and drawn into an area in points: 100 points at scale 2
    // make 200 pixels.
    const img::Bitmap painted = paintedSegmentation(*segmentationmap_, int(std::floor(area.width() * scale)),
                                                    int(std::floor(area.height() * scale)));
    if (!painted.empty()) context.drawBitmap(painted, area);
}

}  // namespace pellix
