/*
 * Places views around the notch and home indicator in two ways. Two of the views set fixed frames
 * from the superview's size at the time of the call, while the third installs rules that work from
 * the superview's safe area. Each needs to be in a superview first, and without one the call
 * changes nothing.
 */
#include "foundation/SafeAreaViews.hpp"

#include "foundation/SpaceChecker.hpp"

namespace pellix {

void ZVRResizeParentView::applyResizedSafeArea() {
    ui::View* parent = superview();
    if (!SpaceChecker::hasNotch() || !parent) return;
    const core::Size2D outer = parent->frame().size;
    // In a superview 812 points high the height is 812 - 44 - 34 = 734, so the bottom area starts
    // at 44 + 734 = 778.
    setFrame({{0, 44}, {outer.width, outer.height - 44 - 34}});
    const core::Rect2D f = frame();
    viewTopArea = std::make_shared<ui::View>(core::Rect2D{{f.origin.x, 0}, {f.size.width, 44}});
    viewTopArea->setUserInteractionEnabled(false);
    parent->addSubview(viewTopArea);
    viewBottomArea = std::make_shared<ui::View>(core::Rect2D{{f.origin.x, f.maxY()}, {f.size.width, 34}});
    viewBottomArea->setUserInteractionEnabled(false);
    parent->addSubview(viewBottomArea);
}

void ZVRParentView::awakeFromNib() {
    View::awakeFromNib();
    applyAutolayout();
}

void ZVRParentView::applyAutolayout() {
    ui::View* parent = superview();
    if (!SpaceChecker::hasNotch() || !parent) return;
    setLayoutRule([](const ui::View& superview) { return superview.safeAreaFrame(); });
    viewTopArea = std::make_shared<ui::View>();
    viewTopArea->setBackgroundColor(ui::Color{1, 0, 0, 1});
    viewTopArea->setLayoutRule([](const ui::View& superview) {
        const core::Rect2D b = superview.bounds();
        // The height is the gap between the two top edges: bounds from 0 and a safe area from 47
        // give 47.
        return core::Rect2D{b.origin, {b.width(), superview.safeAreaFrame().minY() - b.minY()}};
    });
    parent->addSubview(viewTopArea);
    viewBottomArea = std::make_shared<ui::View>();
    viewBottomArea->setBackgroundColor(ui::Color{0, 1, 0, 1});
    viewBottomArea->setLayoutRule([](const ui::View& superview) {
        const core::Rect2D b = superview.bounds();
        const double top = superview.safeAreaFrame().maxY();
        return core::Rect2D{{b.minX(), top}, {b.width(), b.maxY() - top}};
    });
    parent->addSubview(viewBottomArea);
}

void ZVRTopBar::applyResizedSafeArea() {
    ui::View* parent = superview();
    if (!SpaceChecker::hasNotch() || !parent) return;
    setFrame({{0, 0}, {parent->frame().size.width, 88}});
}

}  // namespace pellix
