/*
 * Applies Frame's view helpers to small views and reads back the frames, layers, subviews or
 * pixels they leave, and checks the track of CustomSlider. Table cases that change a view build a
 * new one for each case, while the shadow test carries one view through successive calls. The
 * animation tests install a manual clock before they start anything and then step the run loop, so
 * exact moments can be checked without waiting.
 */
#include <gtest/gtest.h>

#include "foundation/CustomSlider.hpp"
#include "foundation/ViewFrame.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/image/DrawContext.hpp"
#include "platform/ui/GradientLayer.hpp"
#include "platform/ui/Screen.hpp"
#include "tests/support/ScopedScreenScale.hpp"

using namespace pellix;
using core::Rect2D;

namespace {

using ScreenScale = test::ScopedScreenScale;

}  // namespace

// Edge setters move the view and keep its size: right at 200 with width 50 puts x at 150. Width
// and height keep the origin, but setSize keeps the centre: around (35, 20), a size of 100 by 40
// starts at (-15, 0).
TEST(Frame, EdgeSettersMoveOrResizeTheFrame) {
    struct Case {
        const char* what;
        std::function<void(ui::View&)> change;
        Rect2D expected;
    };
    const Case cases[] = {
        {"left", [](ui::View& v) { Frame::setLeft(v, 3); }, {{3, 10}, {50, 20}}},
        {"originY", [](ui::View& v) { Frame::setOriginY(v, -4); }, {{10, -4}, {50, 20}}},
        {"right", [](ui::View& v) { Frame::setRight(v, 200); }, {{150, 10}, {50, 20}}},
        {"bottom", [](ui::View& v) { Frame::setBottom(v, 100); }, {{10, 80}, {50, 20}}},
        {"width", [](ui::View& v) { Frame::setWidth(v, 70); }, {{10, 10}, {70, 20}}},
        {"height", [](ui::View& v) { Frame::setHeight(v, 5); }, {{10, 10}, {50, 5}}},
        {"size about the centre", [](ui::View& v) { Frame::setSize(v, {100, 40}); }, {{-15, 0}, {100, 40}}},
    };
    for (const auto& c : cases) {
        ui::View v({{10, 10}, {50, 20}});
        c.change(v);
        EXPECT_EQ(v.frame(), c.expected) << c.what;
    }
    ui::View v({{10, 10}, {50, 20}});
    EXPECT_EQ(Frame::right(v), 60);
    EXPECT_EQ(Frame::bottom(v), 30);
}

TEST(Frame, SnapshotsHaveTheFlooredSizeAndTheirScale) {
    // Must be in place before the pictures below are taken, since two of them take their scale
    // from the screen.
    ScreenScale scale(2);
    // The half points show the flooring: 20.5 by 10.5 must become 20 by 10.
    auto v = std::make_shared<ui::View>(Rect2D{{0, 0}, {20.5, 10.5}});
    auto corner = std::make_shared<ui::View>(Rect2D{{0, 0}, {5, 5}});
    corner->setBackgroundColor(ui::Color{1, 0, 0, 1});
    v->addSubview(corner);
    struct Case {
        const char* what;
        img::ImagePtr picture;
        double scale;
        bool opaque;
    };
    // The three ways differ in more than name: the first two follow the screen's scale while the
    // last stays at 1, and only the first gives an opaque picture.
    const Case cases[] = {{"snapshot", Frame::zvr_snapshotView(*v), 2, true},
                          {"canvas", Frame::imageFromCanvas(*v), 2, false},
                          {"with subviews", Frame::snapShotOfViewWithSubviews(*v), 1, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(c.picture) << c.what;
        EXPECT_EQ(c.picture->size(), (core::Size2D{20, 10})) << c.what;
        EXPECT_EQ(c.picture->scale(), c.scale) << c.what;
        EXPECT_EQ(c.picture->pixels()->isOpaque(), c.opaque) << c.what;
        // Pixels are stored blue, green, red, alpha, so byte 2 is the red of the first pixel.
        EXPECT_EQ(c.picture->pixels()->row(0)[2], 255) << c.what << ": the red corner at the top left";
    }
    // A rectangle's snapshot starts at the rectangle.
    const auto part = Frame::zvr_snapshotViewOfRect(*v, {{4, 4}, {6.7, 3.2}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->size(), (core::Size2D{6, 3}));
    // The part starts at point 4 and the corner ends at 5, so its first pixel is still red.
    EXPECT_EQ(part->pixels()->row(0)[2], 255) << "the corner's last point";
    // The red byte of pixel 2. At two pixels a point, pixels 0 and 1 cover point 4 to 5, and this
    // one begins where the corner ends.
    EXPECT_EQ(part->pixels()->row(0)[2 * 4 + 2], 0) << "beyond the corner";
    // A width of 0.5 floors to zero, which gives no picture.
    EXPECT_FALSE(Frame::zvr_snapshotView(ui::View({{0, 0}, {0.5, 10}})));
}

TEST(Frame, ShadowAndShapeSettings) {
    ui::View v({{0, 0}, {40, 30}});
    // Clipping would cut off a shadow drawn outside the bounds, so it is switched on first to
    // prove that the helper switches it off.
    v.setClipsToBounds(true);
    Frame::zvr_setShadow(v);
    EXPECT_FALSE(v.clipsToBounds());
    EXPECT_EQ(v.layer().shadowOpacity(), 0.5);
    EXPECT_EQ(v.layer().shadowRadius(), 2);
    EXPECT_EQ(v.layer().shadowOffset(), (core::Size2D{0, 0}));
    EXPECT_EQ(v.layer().shadowColor(), ui::Color::black());
    EXPECT_EQ(v.layer().shadowPath(), (ui::ShadowPath{v.bounds()}));
    Frame::zvr_setShadowWithColor(v, {0, 0, 1, 1});
    EXPECT_EQ(v.layer().shadowOpacity(), 1);
    EXPECT_EQ(v.layer().shadowColor(), (ui::Color{0, 0, 1, 1}));
    // The last argument sets both the offset, in x and y, and the blur radius.
    Frame::zvr_AddShadowWithOpacity(v, 0.3, 4);
    EXPECT_EQ(v.layer().shadowOffset(), (core::Size2D{4, 4}));
    EXPECT_EQ(v.layer().shadowRadius(), 4);
    EXPECT_EQ(v.layer().shadowOpacity(), 0.3);
    EXPECT_TRUE(v.layer().shouldRasterize);
    EXPECT_EQ(v.layer().rasterizationScale, ui::Screen::main().scale());
    Frame::zvr_roundShapeWithCornerRadius(v, 8);
    EXPECT_EQ(v.layer().cornerRadius(), 8);
    // Rounding the corners must also replace the plain rectangular shadow path, or the shadow
    // would keep square corners.
    EXPECT_EQ(v.layer().shadowPath(), (ui::ShadowPath{v.bounds(), 8}));
}

// The flag means different things in the two helpers: true runs from top to bottom in
// zvr_setGradientColor but from left to right in applyGradiantEffectWithColors. Points are
// fractions of the layer's size.
TEST(Frame, GradientsGoBeneathWithTheirDirections) {
    struct Case {
        const char* what;
        std::function<void(ui::View&)> add;
        core::Point2D start, end;
    };
    const ui::Color a = ui::Color::white(), b = ui::Color::black();
    const Case cases[] = {
        {"default", [&](ui::View& v) { Frame::zvr_setGradientColor(v, a, b); }, {0.5, 0}, {0.5, 1}},
        {"horizentally true", [&](ui::View& v) { Frame::zvr_setGradientColor(v, a, b, true); }, {0.5, 0}, {0.5, 1}},
        {"horizentally false", [&](ui::View& v) { Frame::zvr_setGradientColor(v, a, b, false); }, {0, 0.5}, {1, 0.5}},
        {"bottom to top", [&](ui::View& v) { Frame::zvr_setGradientColorFromBottomToTop(v, a, b); }, {0.5, 1}, {0.5, 0}},
        {"horizontally true", [&](ui::View& v) { Frame::applyGradiantEffectWithColors(v, {a, b}, true); }, {0, 0.5}, {1, 0.5}},
        {"horizontally false", [&](ui::View& v) { Frame::applyGradiantEffectWithColors(v, {a, b}, false); }, {0.5, 0}, {0.5, 1}},
    };
    for (const auto& c : cases) {
        ui::View v({{5, 5}, {40, 30}});
        // Its layer is there first, so finding a gradient at the front of the list proves that it
        // was inserted beneath.
        v.addSubview(std::make_shared<ui::View>());
        c.add(v);
        // The second call adds rather than replaces: one subview layer and two gradients make 3.
        c.add(v);
        ASSERT_EQ(v.layer().sublayers().size(), 3u) << c.what << ": earlier gradients stay";
        auto gradient = std::dynamic_pointer_cast<ui::GradientLayer>(v.layer().sublayers().front());
        ASSERT_TRUE(gradient) << c.what;
        // The bounds start at (0, 0) although the view sits at (5, 5); using the frame would shift
        // the gradient.
        EXPECT_EQ(gradient->frame(), v.bounds()) << c.what;
        EXPECT_EQ(gradient->colors(), (std::vector<ui::Color>{a, b})) << c.what;
        EXPECT_EQ(gradient->startPoint(), c.start) << c.what;
        EXPECT_EQ(gradient->endPoint(), c.end) << c.what;
    }
}

// Opaque backgrounds would cover the blur or show behind it, so both the view's and the child's
// colour must become clear.
TEST(Frame, BlurGoesBeneathTheSubviewsWhoseBackgroundsClear) {
    ui::View v({{5, 5}, {40, 30}});
    v.setBackgroundColor(ui::Color::white());
    auto child = std::make_shared<ui::View>();
    child->setBackgroundColor(ui::Color::black());
    v.addSubview(child);
    Frame::zvr_addBlurEffectWithStyle(v, ui::BlurStyle::dark);
    ASSERT_EQ(v.subviews().size(), 2u);
    // The front of the list is the bottom of the drawing order, so the child stays above the blur.
    auto blur = std::dynamic_pointer_cast<ui::VisualEffectView>(v.subviews().front());
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->style(), ui::BlurStyle::dark);
    EXPECT_EQ(blur->frame(), (Rect2D{{0, 0}, {40, 30}}));
    EXPECT_EQ(v.backgroundColor(), ui::Color::clear());
    EXPECT_EQ(child->backgroundColor(), ui::Color::clear());
}

TEST(Frame, BounceShrinksThenSpringsBackAndCallsItsHandlerOnce) {
    core::ScopedManualClock clock;
    auto v = std::make_shared<ui::View>(Rect2D{{0, 0}, {10, 10}});
    int handled = 0;
    Frame::zvr_bounceViewWithAnimationTime(*v, 0.2, [&] { ++handled; });
    // Reads the presentation, which holds the animated scale at the present moment; the view's own
    // transform does not show the steps between.
    auto shownScale = [&] { return ui::AffineParts::decompose(v->layer().presentation().transform).scaleX; };
    core::RunLoop::runFor(0.1);
    EXPECT_LT(shownScale(), 1);
    EXPECT_GT(shownScale(), 0.75);
    // At 0.2 seconds the shrink has just reached 0.75, but the handler waits for the spring back
    // as well.
    core::RunLoop::runFor(0.1);
    EXPECT_NEAR(shownScale(), 0.75, 1e-9);
    EXPECT_EQ(handled, 0);
    core::RunLoop::runFor(0.25);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(v->transform(), core::Affine::identity());
    EXPECT_NEAR(shownScale(), 1, 1e-9);
}

TEST(Frame, ShakeMovesTheShownCentreOnlyAndFadesReachTheirEnds) {
    core::ScopedManualClock clock;
    auto v = std::make_shared<ui::View>(Rect2D{{0, 0}, {10, 10}});
    Frame::shakeView(*v);
    ASSERT_TRUE(v->layer().animationForKey("position"));
    EXPECT_NEAR(v->layer().presentation().position.x, 5 - 15, 1e-9);
    core::RunLoop::runFor(0.07);
    EXPECT_NEAR(v->layer().presentation().position.x, 5 + 15, 1e-9);
    core::RunLoop::runFor(0.3);
    EXPECT_EQ(v->center(), (core::Point2D{5, 5}));
    EXPECT_FALSE(v->layer().hasAnimations());

    int faded = 0;
    Frame::zvr_viewFadeOutWithDuration(*v, 0.3, [&] { ++faded; });
    core::RunLoop::runFor(0.3);
    EXPECT_EQ(v->alpha(), 0);
    // Fading in without a handler must not call the earlier one again, so the count stays at 1.
    Frame::zvr_viewFadeInWithDuration(*v, 0.3);
    core::RunLoop::runFor(0.3);
    EXPECT_EQ(v->alpha(), 1);
    EXPECT_EQ(faded, 1);
}

// The bar is centred in the height: (30 - 4) / 2 = 13.
TEST(CustomSlider, TrackIsAFourPointBarCentredVertically) {
    CustomSlider slider({{0, 0}, {200, 30}});
    const Rect2D track = slider.trackRect(slider.bounds());
    EXPECT_EQ(track.origin.y, 13);
    EXPECT_EQ(track.size.height, 4);
    EXPECT_EQ(track.size.width, 200);
}
