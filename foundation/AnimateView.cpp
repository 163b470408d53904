/*
 * Plays a two-stage burst: rays drawn by the backing layer from an animated progress value, then
 * star layers that fly outwards while fading. make() builds the view and its stars, and animate()
 * starts both stages at once, with the stars' begin time set later by the length of the rays.
 * Final values are written to the layers as the animations are added, so nothing remains visible
 * afterwards. The zoom methods adjust the view's transform and the layer's drawing resolution.
 */
#include "foundation/AnimateView.hpp"

#include <cmath>
#include <numbers>

#include "foundation/ImageHelpers.hpp"
#include "platform/core/Clock.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix {
namespace {

constexpr double kStarSide = 25;
constexpr double kStarFlight = 100;
constexpr double kRayWidth = 4;
constexpr double kRayAngles[] = {45, 90, 135, 180, 225, 270, 315, 360};
// Read in parallel with kFlightAngles by star index. Several stars share a start angle and part
// ways through their flight angles: stars 4, 5 and 6 all leave at 225 degrees and fly at 180, 225
// and 270.
constexpr double kStartAngles[AnimateView::starCount] = {45, 45, 135, 135, 225, 225, 225, 315, 315, 315};
constexpr double kFlightAngles[AnimateView::starCount] = {45, 90, 90, 135, 180, 225, 270, 270, 315, 360};

// A star index outside the ten flies at 0 degrees.
double angleOf(const double (&angles)[AnimateView::starCount], int index) {
    return index >= 0 && index < AnimateView::starCount ? angles[index] : 0;
}

core::Point2D middleOf(const core::Rect2D& bounds) { return {bounds.width() / 2, bounds.height() / 2}; }

}  // namespace

// ---- AnimateLayer ----

float AnimateLayer::progress() const { return static_cast<float>(value(progressKey).value_or(0)); }

void AnimateLayer::setProgress(float progress) { setValue(progressKey, progress); }

core::Point2D AnimateLayer::getPointsOnCircumference(core::Point2D origin, double angle, double radius) {
    const double a = angle * std::numbers::pi / 180;
    return {origin.x + std::cos(a) * radius, origin.y + std::sin(a) * radius};
}

core::Point2D AnimateLayer::getPointForProgress(double t, core::Point2D start, core::Point2D end) {
    // t is not limited to 0…1; a value outside runs past the ends.
    return {start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t};
}

core::Point2D AnimateLayer::startPostionForStar(int index) const {
    // In a layer 100 wide and high, star 0 starts 30 from the centre at 45 degrees, near (71.2,
    // 71.2), and its flight ends near (141.9, 141.9).
    return getPointsOnCircumference(middleOf(bounds()), angleOf(kStartAngles, index), 0.3 * bounds().width());
}

core::Point2D AnimateLayer::endPostionForStar(int index) const {
    return getPointsOnCircumference(startPostionForStar(index), angleOf(kFlightAngles, index), kStarFlight);
}

void AnimateLayer::drawInContext(ui::GraphicsContext& context, const ui::LayerState& shown) const {
    const double w = shown.bounds.width();
    // Progress and bounds come from the state passed in, not from the layer's own properties,
    // because setProgress has already stored the final value while the animation runs.
    const auto found = shown.custom.find(progressKey);
    const double p = found == shown.custom.end() ? 0 : found->second;
    const core::Point2D centre = middleOf(shown.bounds);
    for (const double angle : kRayAngles) {
        const core::Point2D inner = getPointsOnCircumference(centre, angle, 0.1 * w);
        const core::Point2D outer = getPointsOnCircumference(centre, angle, 0.3 * w);
        // The first half moves the outer end, the second half the inner one. At width 100 a ray
        // spans radius 10 to 20 at progress 0.25, 10 to 30 at 0.5 and 20 to 30 at 0.75.
        const core::Point2D from = p < 0.5 ? inner : getPointForProgress(2 * (p - 0.5), inner, outer);
        const core::Point2D to = p < 0.5 ? getPointForProgress(2 * p, inner, outer) : outer;
        // At progress 0 both ends coincide, and a line of no length with round caps could leave a
        // dot.
        if (from == to) continue;
        context.strokeLine(from, to, kRayWidth, ui::Color::white(), ui::LineCap::round);
    }
}

// ---- StarLayer ----

StarLayer::StarLayer() { setContents(zvr_imageWithName("star.png")); }

// ---- AnimateView ----

std::shared_ptr<AnimateView> AnimateView::make(core::Rect2D frame) {
    auto view = std::make_shared<AnimateView>(frame);
    // The constructor alone creates no stars; they exist only after this call.
    view->initIVars();
    return view;
}

// The backing layer must be an AnimateLayer, since animateLayer() casts to it without a check.
AnimateView::AnimateView(core::Rect2D frame) : ui::View(frame, std::make_shared<AnimateLayer>()) {}

void AnimateView::initIVars() {
    setBackgroundColor(ui::Color::clear());
    layer().contentsScale = ui::Screen::main().scale();
    initStarLayers();
}

void AnimateView::initStarLayers() {
    // Old stars leave the layer first, so calling this again replaces the set instead of doubling
    // it.
    for (const auto& star : starLayers) star->removeFromSuperlayer();
    starLayers.clear();
    const double width = frame().width();
    for (int i = 0; i < starCount; ++i) {
        auto star = std::make_shared<StarLayer>();
        star->setFrame({{0, 0}, {kStarSide, kStarSide}});
        star->setPosition({width / 2, width / 2});
        star->setContentsGravity(ui::ContentsGravity::resizeAspect);
        star->setOpacity(0);
        layer().addSublayer(star);
        starLayers.push_back(star);
    }
}

void AnimateView::animate(std::function<void()> done) {
    AnimateLayer& rays = animateLayer();
    auto grow = std::make_shared<ui::BasicAnimation>(AnimateLayer::progressKey);
    grow->fromValue = 0.0;
    grow->toValue = 1.0;
    grow->duration = raysDuration;
    rays.addAnimation(grow, "progressDraw");
    // The stored value moves to the end at once, so when the animation is removed the layer does
    // not fall back to an earlier progress.
    rays.setProgress(1.0f);
    animateStarLayers(std::move(done));
}

void AnimateView::animateStarLayers(std::function<void()> done) {
    const AnimateLayer& rays = animateLayer();
    // Read once before the loop, so all stars share the same begin time.
    const double begin = core::Clock::current().now() + raysDuration;
    for (std::size_t i = 0; i < starLayers.size(); ++i) {
        StarLayer& star = *starLayers[i];
        const core::Point2D start = rays.startPostionForStar(static_cast<int>(i));
        const core::Point2D end = rays.endPostionForStar(static_cast<int>(i));
        star.setOpacity(1);
        star.setPosition(start);
        auto move = std::make_shared<ui::BasicAnimation>("position");
        move->fromValue = start;
        move->toValue = end;
        move->duration = starsDuration;
        auto fade = std::make_shared<ui::BasicAnimation>("opacity");
        fade->fromValue = 1.0;
        fade->toValue = 0.0;
        fade->duration = starsDuration;
        auto flight = std::make_shared<ui::AnimationGroup>();
        flight->animations = {move, fade};
        flight->duration = starsDuration;
        flight->beginTime = begin;
        // All stars end together: the last one tells.
        if (done && i + 1 == starLayers.size()) flight->didStop = [done](bool) { done(); };
        star.addAnimation(flight, "starLayerAnimation");
        // Position and opacity take their final values now; without this the star would reappear
        // at its start once the animation ends.
        star.setPosition(end);
        star.setOpacity(0);
    }
    // With no star to report the end, done is called directly.
    if (done && starLayers.empty()) done();
}

void AnimateView::setTransformWithZoomScale(double zoomScale) {
    // Written as a negation so that NaN is refused along with zero and negatives, before the
    // division.
    if (!(zoomScale > 0) || !std::isfinite(zoomScale)) return;
    setTransform(core::Affine::scale(1 / zoomScale, 1 / zoomScale));
    initalZoomScale = zoomScale;
}

void AnimateView::updateScaleFactorWithZoomScale(double zoomScale) {
    // With a screen scale of 2, a first zoom of 1.5 and a zoom of 3, the result is 4. While
    // initalZoomScale is still 0 the quotient is not finite, and the check below keeps the current
    // scale.
    const double scale = ui::Screen::main().scale() * zoomScale / initalZoomScale;
    if (scale > 0 && std::isfinite(scale)) layer().contentsScale = scale;
}

}  // namespace pellix
