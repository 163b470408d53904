/*
 * Works directly on a view's frame, transform, alpha or layer and keeps no state of its own. The
 * edge setters read the current frame, change one value and write the whole frame back. Fades,
 * snapshots and gradients each go through one private helper, and the public variants differ in
 * the values they pass. Shadow paths and gradient frames are taken from the bounds at the time of
 * the call, so lay the view out first; nothing here updates them after a later resize.
 */
#include "foundation/ViewFrame.hpp"

#include <cmath>

#include "platform/ui/Compositor.hpp"
#include "platform/ui/GradientLayer.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix {
namespace {

core::Size2D floored(core::Size2D s) { return {std::floor(s.width), std::floor(s.height)}; }

// The view drawn over a region of its own coordinates; an opaque picture has black beneath.
img::ImagePtr snapshot(const ui::View& view, const core::Rect2D& region, double scale, bool opaque) {
    // A render without pixels becomes a null image. The scale goes both to the render and into the
    // image, so that the picture keeps its size in points.
    auto pixels = ui::Compositor::render(view.layer(), scale, region, opaque);
    return pixels ? img::Image::make(std::move(*pixels), scale) : nullptr;
}

void addGradient(ui::View& view, std::vector<ui::Color> colors, core::Point2D start, core::Point2D end) {
    auto gradient = std::make_shared<ui::GradientLayer>();
    gradient->setFrame(view.bounds());
    gradient->setColors(std::move(colors));
    gradient->setStartPoint(start);
    gradient->setEndPoint(end);
    // Index 0 puts the gradient beneath the existing sublayers. Earlier gradients are not removed,
    // so a second call adds another layer under the first.
    view.layer().insertSublayer(gradient, 0);
}

void fade(ui::View& view, double duration, double alpha, std::function<void()> completion) {
    // The callback ignores its bool argument, so the completion does not learn how the animation
    // ended. An empty completion is allowed.
    ui::View::animate(duration, [&] { view.setAlpha(alpha); }, [completion = std::move(completion)](bool) {
        if (completion) completion();
    });
}

}  // namespace

void Frame::setLeft(ui::View& view, double x) {
    const core::Rect2D f = view.frame();
    view.setFrame({{x, f.origin.y}, f.size});
}

void Frame::setTop(ui::View& view, double y) {
    const core::Rect2D f = view.frame();
    view.setFrame({{f.origin.x, y}, f.size});
}

// Moves the view without resizing it: with a width of 80, a right edge of 200 puts the left edge
// at 120. Set the width first, since a later change of width moves the right edge again.
void Frame::setRight(ui::View& view, double right) { setLeft(view, right - view.frame().size.width); }

void Frame::setBottom(ui::View& view, double bottom) { setTop(view, bottom - view.frame().size.height); }

void Frame::setWidth(ui::View& view, double width) {
    const core::Rect2D f = view.frame();
    view.setFrame({f.origin, {width, f.size.height}});
}

void Frame::setHeight(ui::View& view, double height) {
    const core::Rect2D f = view.frame();
    view.setFrame({f.origin, {f.size.width, height}});
}

void Frame::setSize(ui::View& view, core::Size2D size) {
    const core::Point2D centre = view.center();
    // Setting the frame keeps the origin and so shifts the centre, which is why the centre is read
    // before and put back after. A 100 x 40 view at (10, 10) has its centre at (60, 30); resized
    // to 50 x 20 it ends at (35, 20).
    view.setFrame({view.frame().origin, size});
    view.setCenter(centre);
}

void Frame::zvr_bounceViewWithAnimationTime(ui::View& view, double seconds, std::function<void()> completionHandler) {
    // The second half starts from a callback, when the view may be gone, so only a weak reference
    // is carried over. If the view has gone, the spring is skipped and the completion handler is
    // not called.
    auto weak = view.weak_from_this();
    ui::View::animate(seconds, [&] { view.setTransform(core::Affine::scale(0.75, 0.75)); },
                      [weak, seconds, completionHandler = std::move(completionHandler)](bool) {
                          auto shown = weak.lock();
                          if (!shown) return;
                          ui::View::animateWithSpring(
                              seconds, 0, 0.45, seconds, 0, [&] { shown->setTransform(core::Affine::identity()); },
                              [completionHandler](bool) {
                                  if (completionHandler) completionHandler();
                              });
                      });
}

void Frame::shakeView(ui::View& view) {
    const core::Point2D c = view.center();
    auto shake = std::make_shared<ui::BasicAnimation>("position");
    // With the centre at x = 100 the layer swings between 85 and 115. Each pass takes 0.07 s and
    // is played back in reverse, so two repeats last 0.28 s. The view's own centre is never
    // written.
    shake->fromValue = core::Point2D{c.x - 15, c.y};
    shake->toValue = core::Point2D{c.x + 15, c.y};
    shake->duration = 0.07;
    shake->repeatCount = 2;
    shake->autoreverses = true;
    view.layer().addAnimation(shake, "position");
}

void Frame::zvr_viewFadeInWithDuration(ui::View& view, double duration, std::function<void()> completionHandler) {
    fade(view, duration, 1.0, std::move(completionHandler));
}

void Frame::zvr_viewFadeOutWithDuration(ui::View& view, double duration, std::function<void()> completionHandler) {
    fade(view, duration, 0.0, std::move(completionHandler));
}

img::ImagePtr Frame::zvr_snapshotViewOfRect(const ui::View& view, const core::Rect2D& rect) {
    // The rectangle is relative to the visible corner, so the bounds origin is added: in a view
    // scrolled to y = 200, a rectangle at y = 10 is drawn from y = 210. Only the size is floored,
    // not the origin.
    const core::Point2D origin = view.bounds().origin;
    return snapshot(view, {{origin.x + rect.origin.x, origin.y + rect.origin.y}, floored(rect.size)},
                    ui::Screen::main().scale(), true);
}

img::ImagePtr Frame::zvr_snapshotView(const ui::View& view) {
    return snapshot(view, {view.bounds().origin, floored(view.bounds().size)}, ui::Screen::main().scale(), true);
}

img::ImagePtr Frame::imageFromCanvas(const ui::View& view) {
    // Not opaque, so see-through parts of the view stay transparent in the picture.
    return snapshot(view, {view.bounds().origin, floored(view.bounds().size)}, ui::Screen::main().scale(), false);
}

img::ImagePtr Frame::snapShotOfViewWithSubviews(const ui::View& view) {
    // The fixed scale of 1.0 gives one pixel per point whatever the screen, so this picture is
    // smaller in pixels on a high-density screen.
    return snapshot(view, {view.bounds().origin, floored(view.bounds().size)}, 1.0, false);
}

void Frame::zvr_setShadow(ui::View& view) {
    zvr_setShadowWithColor(view, ui::Color::black());
    // Must follow the call above, which sets the opacity to 1.0.
    view.layer().setShadowOpacity(0.5);
}

void Frame::zvr_setShadowWithColor(ui::View& view, const ui::Color& color) {
    ui::Layer& layer = view.layer();
    // A layer that masks to its bounds would clip away the shadow, which lies outside them.
    layer.setMasksToBounds(false);
    layer.setShadowColor(color);
    layer.setShadowOpacity(1.0);
    layer.setShadowRadius(2.0);
    layer.setShadowOffset({0, 0});
    layer.setShadowPath(ui::ShadowPath{view.bounds()});
}

void Frame::zvr_AddShadowWithOpacity(ui::View& view, double opacity, double radius) {
    ui::Layer& layer = view.layer();
    layer.setMasksToBounds(false);
    layer.setShadowColor(ui::Color::black());
    layer.setShadowOffset({radius, radius});
    layer.setShadowRadius(radius);
    layer.setShadowOpacity(opacity);
    // The layer is cached as a bitmap. Its scale has to match the screen's, or the content looks
    // blurred on a high-density screen.
    layer.shouldRasterize = true;
    layer.rasterizationScale = ui::Screen::main().scale();
}

void Frame::zvr_roundShapeWithCornerRadius(ui::View& view, double radius) {
    ui::Layer& layer = view.layer();
    layer.setMasksToBounds(false);
    layer.setCornerRadius(radius);
    // The path takes the same radius as the corners so that a shadow follows the rounded outline.
    // No shadow colour or opacity is set here.
    layer.setShadowPath(ui::ShadowPath{view.bounds(), radius});
}

void Frame::zvr_addBlurEffectWithStyle(ui::View& view, ui::BlurStyle style) {
    view.layer().setMasksToBounds(false);
    view.setBackgroundColor(ui::Color::clear());
    // Direct subviews lose their background so that the blur shows through them; deeper ones are
    // left alone. The blur view is inserted after this loop, so its own background is not touched.
    for (const auto& sub : view.subviews()) sub->setBackgroundColor(ui::Color::clear());
    const core::Rect2D f = view.frame();
    view.insertSubview(std::make_shared<ui::VisualEffectView>(style, core::Rect2D{{0, 0}, f.size}), 0);
}

void Frame::zvr_setGradientColor(ui::View& view, const ui::Color& first, const ui::Color& second) {
    addGradient(view, {first, second}, {0.5, 0}, {0.5, 1});
}

void Frame::zvr_setGradientColor(ui::View& view, const ui::Color& first, const ui::Color& second, bool horizentally) {
    if (horizentally)
        addGradient(view, {first, second}, {0.5, 0}, {0.5, 1});
    else
        addGradient(view, {first, second}, {0, 0.5}, {1, 0.5});
}

void Frame::zvr_setGradientColorFromBottomToTop(ui::View& view, const ui::Color& first, const ui::Color& second) {
    // Start and end are swapped against the plain version, so the first colour lies at the bottom.
    addGradient(view, {first, second}, {0.5, 1}, {0.5, 0});
}

void Frame::applyGradiantEffectWithColors(ui::View& view, const std::vector<ui::Color>& colors, bool horizontally) {
    if (horizontally)
        addGradient(view, colors, {0, 0.5}, {1, 0.5});
    else
        addGradient(view, colors, {0.5, 0}, {0.5, 1});
}

void applyGradiant(ui::Slider&) {}

}  // namespace pellix
