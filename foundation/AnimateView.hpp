#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Layer.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

// The backing layer of the progress burst: draws eight white rays for its animatable `progress`
// (0 to 1), growing out from a tenth of its width around its centre to three tenths, then
// shrinking towards their outer ends.
class AnimateLayer : public ui::Layer {
public:
    static constexpr const char* progressKey = "progress";

    float progress() const;
    void setProgress(float progress);

    bool needsDisplayForKey(std::string_view key) const override { return key == progressKey; }
    bool drawsContent() const override { return true; }
    void drawInContext(ui::GraphicsContext& context, const ui::LayerState& shown) const override;

    // (x + cos a·r, y + sin a·r), the angle in degrees.
    static core::Point2D getPointsOnCircumference(core::Point2D origin, double angle, double radius);
    // The point at fraction t of the way from start to end.
    static core::Point2D getPointForProgress(double t, core::Point2D start, core::Point2D end);
    // Where star `index` leaves from: on the circle of three tenths of the width at its start angle.
    core::Point2D startPostionForStar(int index) const;
    // 100 points from its start in the direction of its flight angle.
    core::Point2D endPostionForStar(int index) const;
};

// One star of the burst: the picture "star.png" fitted into its bounds.
class StarLayer : public ui::Layer {
public:
    StarLayer();
};

// The star burst shown over a face while the automatic retouch works: `animate` plays it once —
// the rays in the first half second, then ten stars flying out and fading in the next. It never
// takes touches, and keeps its size on screen and its drawing sharp while the user zooms. Made
// through `make`. Main thread only.
class AnimateView : public ui::View {
public:
    static constexpr double raysDuration = 0.5;
    static constexpr double starsDuration = 0.5;
    static constexpr int starCount = 10;

    static std::shared_ptr<AnimateView> make(core::Rect2D frame);
    explicit AnimateView(core::Rect2D frame);

    // The zoom given to `setTransformWithZoomScale`, 0 until then.
    double initalZoomScale = 0;
    std::vector<std::shared_ptr<StarLayer>> starLayers;

    AnimateLayer& animateLayer() const { return static_cast<AnimateLayer&>(layer()); }
    void initIVars();
    // Ten invisible stars in the middle of the view's width, placed when they fly.
    void initStarLayers();
    // Plays the burst once; `done` runs when the last star has faded (also when it was cut short).
    void animate(std::function<void()> done = {});
    void animateStarLayers(std::function<void()> done = {});
    bool pointInside(core::Point2D point, const ui::TouchEvent* event) const override { return false; }
    // Drawn at 1 / zoom, so that inside a zoomed view it keeps its size on screen (a zoom that is
    // not a positive number changes nothing).
    void setTransformWithZoomScale(double zoomScale);
    // Draws the rays at the resolution they are seen at after a zoom.
    void updateScaleFactorWithZoomScale(double zoomScale);
};

}  // namespace pellix
