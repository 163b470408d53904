#pragma once
#include <memory>

#include "platform/ui/View.hpp"

namespace pellix {

// The lens blur's focus circle: an outer ring (the view's square), a middle ring `circleGap`
// narrower (where the picture is fully sharp inside) and a small centre dot. The rings show while
// the circle is selected; the dot always shows, in `color`, or opaque when selected.
class JQCircleView : public ui::View {
public:
    explicit JQCircleView(core::Rect2D frame = {});
    // A circle view with both rings.
    static std::shared_ptr<JQCircleView> initWithOuterCircleInFrame(core::Rect2D frame, double gap);

    int numberOfCircle = 0;
    double circleGap = 20;
    ui::Color color = ui::Color::white();

    bool isSelected() const { return isSelected_; }
    // These store, then redraw.
    void setIsSelected(bool selected);
    void setFrame(core::Rect2D frame);
    void setCenter(core::Point2D center);
    void setFrame(core::Rect2D frame, double gap);

    double getOuterAndMidCircleGap() const { return circleGap; }
    static constexpr double getCenterCircleRadius() { return 10; }
    // Whether a circle of that outer size would leave the middle ring no wider than the dot.
    bool isCenterAndMidCircleWidthSameForOuterRectSize(core::Size2D size) const;
    // Keeps the centre and grows the circle by the change of gap; a gap that would leave the
    // middle ring 20 points or less is stored as 40.
    void setGapBetweenCircles(double gap);

    bool drawsContent() const override { return true; }
    void draw(ui::GraphicsContext& context, const core::Rect2D& rect) const override;

private:
    bool isSelected_ = true;
};

}  // namespace pellix
