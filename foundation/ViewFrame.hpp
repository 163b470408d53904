#pragma once
#include <functional>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/VisualEffectView.hpp"

namespace pellix {

// The view operations every screen shares: frame geometry by edge, a press bounce and a shake,
// fades, snapshots, shadows, rounding, a blur backdrop and gradient backgrounds. Each changes only
// the view it is given. Main thread only.
struct Frame {
    // Frame geometry in points, in the superview.
    static double left(const ui::View& view) { return view.frame().origin.x; }
    static double top(const ui::View& view) { return view.frame().origin.y; }
    static double right(const ui::View& view) { return view.frame().origin.x + view.frame().size.width; }
    static double bottom(const ui::View& view) { return view.frame().origin.y + view.frame().size.height; }
    static double width(const ui::View& view) { return view.frame().size.width; }
    static double height(const ui::View& view) { return view.frame().size.height; }
    static void setLeft(ui::View& view, double x);
    static void setOriginX(ui::View& view, double x) { setLeft(view, x); }
    static void setTop(ui::View& view, double y);
    static void setOriginY(ui::View& view, double y) { setTop(view, y); }
    static void setRight(ui::View& view, double right);
    static void setBottom(ui::View& view, double bottom);
    static void setWidth(ui::View& view, double width);
    static void setHeight(ui::View& view, double height);
    // The new size about the old centre.
    static void setSize(ui::View& view, core::Size2D size);

    // Shrinks to 0.75 over the time, then springs back to full size in the same time.
    static void zvr_bounceViewWithAnimationTime(ui::View& view, double seconds, std::function<void()> completionHandler = {});
    // Shakes 15 points either side of the centre, twice.
    static void shakeView(ui::View& view);
    static void zvr_viewFadeInWithDuration(ui::View& view, double duration, std::function<void()> completionHandler = {});
    static void zvr_viewFadeOutWithDuration(ui::View& view, double duration, std::function<void()> completionHandler = {});

    // Pictures of the view and its subviews, of the floored size; null for a view of no area.
    static img::ImagePtr zvr_snapshotViewOfRect(const ui::View& view, const core::Rect2D& rect);
    static img::ImagePtr zvr_snapshotView(const ui::View& view);
    static img::ImagePtr imageFromCanvas(const ui::View& view);
    static img::ImagePtr snapShotOfViewWithSubviews(const ui::View& view);

    static void zvr_setShadow(ui::View& view);
    static void zvr_setShadowWithColor(ui::View& view, const ui::Color& color);
    static void zvr_AddShadowWithOpacity(ui::View& view, double opacity, double radius);
    static void zvr_roundShapeWithCornerRadius(ui::View& view, double radius);
    static void zvr_addBlurEffectWithStyle(ui::View& view, ui::BlurStyle style);

    // Gradient layers added beneath everything else of the view. `horizentally` true gives a
    // vertical gradient; `horizontally` true a horizontal one.
    static void zvr_setGradientColor(ui::View& view, const ui::Color& first, const ui::Color& second);
    static void zvr_setGradientColor(ui::View& view, const ui::Color& first, const ui::Color& second, bool horizentally);
    static void zvr_setGradientColorFromBottomToTop(ui::View& view, const ui::Color& first, const ui::Color& second);
    static void applyGradiantEffectWithColors(ui::View& view, const std::vector<ui::Color>& colors, bool horizontally);
};

// The menu bars call this on their sliders; it leaves them as they are.
void applyGradiant(ui::Slider& slider);

}  // namespace pellix
