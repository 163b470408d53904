/*
 * Draws the circle and keeps its measures in step. The middle ring has no size of its own: it is
 * the view's size less `circleGap`, so a change of either one changes it. The setters ask for a
 * redraw; writing the public fields directly does not.
 */
#include "effects/JQCircleView.hpp"

#include "platform/ui/GraphicsContext.hpp"

namespace pellix {

JQCircleView::JQCircleView(core::Rect2D frame) : ui::View(frame) {
    // Every ring and the dot cast a soft black shadow, so the circle reads on light pictures too.
    layer().setShadowColor(ui::Color::black());
    layer().setShadowOpacity(0.5);
    layer().setShadowOffset({0, 0});
    layer().setShadowRadius(5);
}

std::shared_ptr<JQCircleView> JQCircleView::initWithOuterCircleInFrame(core::Rect2D frame, double gap) {
    auto view = std::make_shared<JQCircleView>(frame);
    view->numberOfCircle = 2;
    view->circleGap = gap;
    return view;
}

void JQCircleView::setIsSelected(bool selected) {
    isSelected_ = selected;
    setNeedsDisplay();
}

void JQCircleView::setFrame(core::Rect2D frame) {
    ui::View::setFrame(frame);
    setNeedsDisplay();
}

void JQCircleView::setCenter(core::Point2D center) {
    ui::View::setCenter(center);
    setNeedsDisplay();
}

void JQCircleView::setFrame(core::Rect2D frame, double gap) {
    circleGap = gap;
    setFrame(frame);
}

bool JQCircleView::isCenterAndMidCircleWidthSameForOuterRectSize(core::Size2D size) const {
    return size.width - circleGap <= 2 * getCenterCircleRadius();
}

// Grows the frame by as much as the gap, so the middle ring keeps its width: at 200 wide with a
// gap of 20, a new gap of 60 makes the view 240 and the ring stays 180. When 40 is stored instead,
// the frame still grows by the change asked for.
void JQCircleView::setGapBetweenCircles(double gap) {
    const core::Point2D centre = center();
    const core::Rect2D old = frame();
    const double grow = gap - circleGap;
    const core::Size2D size{old.width() + grow, old.height() + grow};
    circleGap = size.width - gap <= 2 * getCenterCircleRadius() ? 40 : gap;
    ui::View::setFrame({old.origin, size});
    // The new frame kept the old origin, which moved the centre; this puts the centre back and
    // asks for the redraw.
    setCenter(centre);
}

void JQCircleView::draw(ui::GraphicsContext& context, const core::Rect2D&) const {
    const core::Rect2D b = bounds();
    const double w = b.width(), h = b.height();
    const ui::Color white = ui::Color::white();
    if (isSelected_) context.strokeEllipse({{b.minX() + 2.5, b.minY() + 2.5}, {w - 5, h - 5}}, 1, white);
    const double r = getCenterCircleRadius();
    const core::Rect2D dot{{b.midX() - r, b.midY() - r}, {2 * r, 2 * r}};
    context.strokeEllipse(dot, 2, white);
    context.fillEllipse(dot, isSelected_ ? color.withAlpha(1) : color);
    // A view made by the constructor alone has `numberOfCircle` 0 and so no middle ring.
    if (numberOfCircle == 2 && isSelected_)
        context.strokeEllipse({{b.midX() - (w - circleGap) / 2, b.midY() - (h - circleGap) / 2},
                               {w - circleGap, h - circleGap}},
                              1, white);
}

}  // namespace pellix
