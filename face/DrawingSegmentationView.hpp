#pragma once
#include <optional>

#include "face/SegmentationResultMLMultiArray.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

// A view that paints a class map over its bounds, one cell per label (paintedSegmentation).
class DrawingSegmentationView : public ui::View {
public:
    explicit DrawingSegmentationView(core::Rect2D frame = {}) : View(frame) {}

    const std::optional<SegmentationResultMLMultiArray>& segmentationmap() const { return segmentationmap_; }
    // Stores the map and redraws.
    void setSegmentationmap(std::optional<SegmentationResultMLMultiArray> map);

    bool drawsContent() const override { return true; }
    void draw(ui::GraphicsContext& context, const core::Rect2D& rect) const override;

private:
    std::optional<SegmentationResultMLMultiArray> segmentationmap_;
};

}  // namespace pellix
