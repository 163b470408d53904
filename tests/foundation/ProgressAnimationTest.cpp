/*
 * Checks a burst of rays and ten stars by calling its geometry functions, by drawing it and
 * reading alpha, and by playing it on a manual clock. A play first runs the layer's progress from
 * 0 to 1, which grows and then shrinks the rays, and after that flies and fades the stars. The
 * playback test steps time through the run loop and reads presentation values, since the model
 * already holds the end. Further tests cover touches, zooming and a picture written to disk.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/AnimateView.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/support/Portrait.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;
using core::Point2D;
using core::Rect2D;

namespace {

void expectNear(Point2D a, Point2D b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

// The alpha of the burst drawn alone at one pixel per point, at a point of the view.
struct Drawn {
    img::Bitmap pixels;
    // Four bytes make a pixel and the fourth is alpha. Coordinates are cut down to whole pixels,
    // so (126, 100) reads byte 126 * 4 + 3 = 507 of row 100. The point must lie inside the bitmap.
    int alphaAt(Point2D p) const { return pixels.row(int(p.y))[int(p.x) * 4 + 3]; }
};

// A scale of 1 keeps view points and pixel indices equal. The render result is dereferenced
// directly, so it must exist.
Drawn draw(const AnimateView& view) { return {*ui::Compositor::render(view, 1)}; }

}  // namespace

TEST(ProgressAnimation, StarsLeaveTheCircleAtTheirAnglesAndFlyAHundredPoints) {
    auto view = AnimateView::make({{0, 0}, {200, 200}});
    const AnimateLayer& layer = view->animateLayer();
    const Point2D centre{100, 100};
    const double rad = M_PI / 180;
    struct Case {
        int star;
        double start, flight;
    };
    // Star 0 starts at 100 + 60 * cos 45 = 142.43 on both axes and ends 70.71 further, at 213.14.
    // Indexes 12 and -1 have no star layer and fall back to 0 degrees twice: start (160, 100), end
    // (260, 100).
    const Case cases[] = {{0, 45, 45}, {1, 45, 90}, {4, 225, 180}, {6, 225, 270}, {9, 315, 360}, {12, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.star);
        const Point2D start{centre.x + std::cos(c.start * rad) * 60, centre.y + std::sin(c.start * rad) * 60};
        expectNear(layer.startPostionForStar(c.star), start);
        expectNear(layer.endPostionForStar(c.star),
                   {start.x + std::cos(c.flight * rad) * 100, start.y + std::sin(c.flight * rad) * 100});
    }
    // Star 6 flies at 270 degrees: straight up the screen, the y axis pointing down.
    const Point2D start = layer.startPostionForStar(6), end = layer.endPostionForStar(6);
    EXPECT_NEAR(end.x, start.x, 1e-9);
    EXPECT_NEAR(end.y, start.y - 100, 1e-9);
    expectNear(AnimateLayer::getPointForProgress(0.25, {0, 0}, {8, -4}), {2, -1});

    ASSERT_EQ(view->starLayers.size(), 10u);
    for (const auto& star : view->starLayers) {
        EXPECT_EQ(star->opacity(), 0) << "invisible until they fly";
        EXPECT_EQ(star->bounds().size, (core::Size2D{25, 25}));
        expectNear(star->position(), {100, 100});
        EXPECT_NE(star->contents(), nullptr) << "the star picture";
    }
}

TEST(ProgressAnimation, RaysGrowOutwardsThenShrinkTowardsTheirOuterEnds) {
    auto view = AnimateView::make({{0, 0}, {200, 200}});
    // Along the ray at 360 degrees (to the right): its inner end at 0.1 of the width, outer at 0.3.
    const Point2D nearInner{100 + 0.13 * 200, 100}, nearOuter{100 + 0.27 * 200, 100};
    // The ray spans x = 120 to 160, so the samples fall at 126 and 154 inside it, at 140 half way
    // and at 172 beyond its outer end.
    const Point2D middle{100 + 0.2 * 200, 100}, outside{100 + 0.36 * 200, 100};
    struct Case {
        float progress;
        bool inner, outer;
    };
    // At 0.25 the ray covers its inner half, 120 to 140; at 0.5 all of it; at 0.75 its outer half,
    // 140 to 160.
    const Case cases[] = {{0, false, false}, {0.25f, true, false}, {0.5f, true, true}, {0.75f, false, true}, {1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        view->animateLayer().setProgress(c.progress);
        const Drawn d = draw(*view);
        EXPECT_EQ(d.alphaAt(nearInner) > 200, c.inner);
        EXPECT_EQ(d.alphaAt(nearOuter) > 200, c.outer);
        EXPECT_EQ(d.alphaAt(outside), 0);
        // The ray's end may cover this pixel only in part, so some alpha is enough here.
        if (c.progress == 0.25f || c.progress == 0.75f) { EXPECT_EQ(d.alphaAt(middle) > 0, true) << "a ray ends there"; }
    }
}

TEST(ProgressAnimation, OnePlayShowsTheRaysThenTheStarsAndEndsInvisible) {
    core::ScopedManualClock clock;
    auto view = AnimateView::make({{0, 0}, {200, 200}});
    int done = 0;
    view->animate([&] { ++done; });
    EXPECT_EQ(view->animateLayer().progress(), 1) << "the model is the end";
    const auto shownProgress = [&] { return view->layer().presentation().custom.at(AnimateLayer::progressKey); };
    EXPECT_DOUBLE_EQ(shownProgress(), 0);

    const auto& star = *view->starLayers[6];
    const Point2D start = view->animateLayer().startPostionForStar(6), end = view->animateLayer().endPostionForStar(6);
    core::RunLoop::runFor(0.25);
    EXPECT_NEAR(shownProgress(), 0.5, 1e-9);
    // The model's progress is already 1, which draws no ray, so these pixels come from the value
    // in flight. reshape(1) splits the channels because countNonZero takes a single one.
    EXPECT_GT(cv::countNonZero(draw(*view).pixels.mat().reshape(1) != 0), 0) << "the rays show";
    EXPECT_EQ(star.presentation().opacity, 0) << "the stars wait for the rays";
    core::RunLoop::runFor(0.5);  // 0.75 s: the stars half way out, half faded
    // Progress took 0.5 s and the flight takes another 0.5 s, so 0.25 s into it star 6 has risen
    // 50 points, from y = 57.57 to 7.57.
    expectNear(star.presentation().position, {(start.x + end.x) / 2, (start.y + end.y) / 2}, 1e-6);
    EXPECT_NEAR(star.presentation().opacity, 0.5, 1e-9);
    EXPECT_EQ(done, 0);
    core::RunLoop::runFor(0.3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(star.presentation().opacity, 0);
    const Drawn after = draw(*view);
    EXPECT_EQ(cv::countNonZero(after.pixels.mat().reshape(1) != 0), 0) << "nothing drawn afterwards";
}

TEST(ProgressAnimation, TouchesPassThroughToTheViewsBelow) {
    core::ScopedManualClock clock;
    auto window = ui::test::makeWindow(300, 300);
    struct Counter : ui::View {
        using View::View;
        int touches = 0;
        void touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) override { ++touches; }
    };
    auto below = std::make_shared<Counter>(Rect2D{{0, 0}, {300, 300}});
    window->addSubview(below);
    auto burst = AnimateView::make({{50, 50}, {200, 200}});
    window->addSubview(burst);
    burst->animate();
    // The burst covers 50 to 250 on both axes and lies on top, so this is its centre; the touch
    // reaches the lower view only if the burst declines it.
    ui::test::Finger(*window).tap({150, 150});
    EXPECT_EQ(below->touches, 1);
    EXPECT_EQ(window->hitTest({150, 150}, nullptr), below.get());
}

TEST(ProgressAnimation, KeepsItsSizeOnScreenInsideAZoomedViewAndItsDrawingSharp) {
    auto zoomed = std::make_shared<ui::View>(Rect2D{{0, 0}, {1000, 1000}});
    auto burst = AnimateView::make({{100, 100}, {200, 200}});
    zoomed->addSubview(burst);
    for (const double zoom : {0.25, 0.8, 2.0}) {
        SCOPED_TRACE(zoom);
        zoomed->setTransform(core::Affine::scale(zoom, zoom));
        burst->setTransformWithZoomScale(zoom);
        EXPECT_EQ(burst->initalZoomScale, zoom);
        // The burst's own transform must undo its parent's: at zoom 0.25 it is enlarged 4 times,
        // and 200 * 4 * 0.25 is 200 again.
        const Rect2D onScreen = burst->convertRectTo(burst->bounds(), nullptr);
        EXPECT_NEAR(onScreen.width(), 200, 1e-9);
        EXPECT_NEAR(onScreen.height(), 200, 1e-9);
        burst->updateScaleFactorWithZoomScale(zoom);
        EXPECT_DOUBLE_EQ(burst->layer().contentsScale, ui::Screen::main().scale());
        // The contents scale follows the zoom relative to the one stored by
        // setTransformWithZoomScale, so twice that zoom doubles it.
        burst->updateScaleFactorWithZoomScale(zoom * 2);
        EXPECT_DOUBLE_EQ(burst->layer().contentsScale, ui::Screen::main().scale() * 2);
    }
    burst->setTransformWithZoomScale(0.8);
    EXPECT_NEAR(burst->frame().width(), 250, 1e-9) << "1.25 times its frame";

    // Zooms that are not scales change nothing.
    for (const double zoom : {0.0, -1.0, std::nan(""), HUGE_VAL}) burst->setTransformWithZoomScale(zoom);
    // Zero, negative, NaN and infinite zooms were ignored, so the 0.8 set before them stands.
    EXPECT_EQ(burst->initalZoomScale, 0.8);
    auto fresh = AnimateView::make({{0, 0}, {50, 50}});
    const double scale = fresh->layer().contentsScale;
    fresh->updateScaleFactorWithZoomScale(2);
    EXPECT_EQ(fresh->layer().contentsScale, scale) << "no zoom given yet: nothing to scale by";
}

TEST(ProgressAnimation, TheBurstOverThePortrait) {
    core::ScopedManualClock clock;
    auto photo = std::make_shared<ui::ImageView>(Rect2D{{0, 0}, {512, 512}}, test::portraitImage());
    auto burst = AnimateView::make({{140, 40}, {170, 170}});
    photo->addSubview(burst);
    burst->animate();
    img::Bitmap frames(512 * 3, 512);
    for (int i = 0; i < 3; ++i) {
        // The steps add up to 0.2, 0.4 and 0.8 s: progress 0.4, progress 0.8, then the stars 0.6
        // of the way out.
        core::RunLoop::runFor(i == 2 ? 0.4 : 0.2);  // rays growing, rays leaving, stars flying
        const auto shown = ui::Compositor::render(*photo, 1, true);
        ASSERT_TRUE(shown);
        // The target is a window into the wide bitmap. Its size and pixel type must match the
        // rendered frame, or copyTo would allocate new storage and leave the wide bitmap
        // unchanged.
        shown->mat().copyTo(frames.mat()(cv::Rect(512 * i, 0, 512, 512)));
    }
    ASSERT_TRUE(img::Image::make(std::move(frames))->writePNG(test::outputPath("progress_burst.png")));
}
