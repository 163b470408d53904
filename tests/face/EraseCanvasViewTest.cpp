/*
 * Drives the erase canvas with simulated fingers and a mouse in a 400 × 300 window, then checks
 * zoom, brush sizes, painted masks and the magnifying loupe. Events enter through the window and
 * end either as a zoom of the scroll view or as a stroke on the drawing view. The results are read
 * back from the views, the edited masks and the loupe's presented texture. Positions pass through
 * three scales: window points, points on the 800 × 600 picture, and fractions of the picture, by
 * which the square mask is read. Time comes from a manual clock, so animations advance only when a
 * test moves it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "face/EraseCanvasView.hpp"
#include "platform/host/PointerInput.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "tests/face/MaskEditingTestSupport.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;
using core::Point2D;
using core::Rect2D;
using test::Finger;

namespace {

// An 800 × 600 picture on a 400 × 300 canvas: it fits at half its size.
constexpr double kFit = 0.5;
// The picture's longer side in its own points; the brush and offset fractions below are parts of
// it.
constexpr double kLonger = 800;

// The fixture each test starts from: a laid-out canvas showing the picture at its fit. The clock
// is declared first, so it is in place before the window and views are built and goes away after
// them.
struct Canvas : ::testing::Test {
    core::ScopedManualClock clock;
    std::shared_ptr<ui::Window> window = ui::test::makeWindow(400, 300);
    std::shared_ptr<EraseCanvasView> canvas = std::make_shared<EraseCanvasView>(Rect2D{{0, 0}, {400, 300}});
    img::ImagePtr picture = test::positionPicture(800, 600);

    // Layout runs here, after the pictures are set and the canvas is in the window, so the tests
    // find the fitted zoom and the sizes that follow from it.
    Canvas() {
        canvas->image = picture;
        canvas->previewImage = picture;
        window->addSubview(canvas);
        window->layoutIfNeeded();
    }
    MaskEditingMetalView& surface() { return *canvas->drawingView; }
    double zoom() const { return canvas->scrollView->zoomScale(); }
    // Where a window point lies on the picture.
    Point2D onPicture(Point2D inWindow) { return surface().convertPointFrom(inWindow, nullptr); }
    img::Bitmap loupe() { return test::readBack(canvas->magnifyingView->drawingView->drawingLayer->presentedTexture()); }
};

}  // namespace

// Sizes are stored in picture points, so they must shrink as the zoom grows for the circles to
// stay the same on screen. At size 0 the brush is 0.035 × 800 = 28 picture points, which is 14 on
// screen at fit.
TEST_F(Canvas, BrushSizesFollowTheSlidersAndLookTheSameOnScreenAtEveryZoom) {
    struct Case {
        float size, offset;
        double brushOfLongerSide, offsetOfLongerSide;  // on screen, as fractions of the picture's longer side at fit
    };
    // The middle row shows that the sliders are linear: halfway between 0.035 and 0.30 is 0.1675.
    const Case cases[] = {{0, 0, 0.035, 0}, {1, 1, 0.30, 0.5}, {0.5, 0.5, 0.1675, 0.25}};
    ASSERT_DOUBLE_EQ(zoom(), kFit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Undoes the zoom left by the pinch of the case before.
        canvas->scrollView->setZoomScale(kFit);
        canvas->setNormalizedBrushSize(c.size);
        canvas->setNormalizedOffsetDistance(c.offset);
        for (const double spread : {0.0, 150.0}) {
            if (spread > 0) test::pinch(*window, {200, 150}, 60, 60 + spread);
            EXPECT_NEAR(*surface().brushSizeInPixel * zoom(), c.brushOfLongerSide * kLonger * kFit, 1e-3);
            EXPECT_NEAR(*surface().offsetDistanceInPixel * zoom(), c.offsetOfLongerSide * kLonger * kFit, 1e-3);
            EXPECT_NEAR(*surface().offsetSizeInPixel * zoom(), 0.05 * kLonger * kFit / 2, 1e-3);
            EXPECT_NEAR(*surface().brushBorderSizeInPixel * zoom(), 0.003 * kLonger * kFit / 2, 1e-3);
        }
        EXPECT_GT(zoom(), 2 * kFit) << "the pinch zoomed in";
        // The circles show the new sizes once the zoom ends.
        EXPECT_NEAR(surface().brushCircleView->bounds().width(), *surface().brushSizeInPixel * 0.7, 1e-3);
        EXPECT_DOUBLE_EQ(surface().brushCircleView->alpha(), 0.5);
    }
}

// Both pinches ask for far more than the limits: 20 to 390 is a factor of 19.5. At the lower limit
// of 0.25 the picture is 200 wide, and it has to sit in the middle of the window and not in a
// corner.
TEST_F(Canvas, PinchingStopsAtSixTimesTheFitAndAtHalfOfItKeepingThePictureCentred) {
    test::pinch(*window, {200, 150}, 20, 390, 8);
    EXPECT_DOUBLE_EQ(zoom(), 6 * kFit);
    test::pinch(*window, {200, 150}, 390, 10, 8);
    EXPECT_DOUBLE_EQ(zoom(), kFit / 2);
    const Rect2D shown = canvas->canvasView->convertRectTo(canvas->canvasView->bounds(), nullptr);
    EXPECT_NEAR(shown.midX(), 200, 1e-6);
    EXPECT_NEAR(shown.midY(), 150, 1e-6);
    EXPECT_NEAR(shown.width(), 200, 1e-6);
}

TEST_F(Canvas, APinchZoomsAboutTheFingersAndHidesTheCirclesWhileItLasts) {
    // Away from the window's middle on purpose: a zoom about the middle would move the picture
    // point found here. Both fingers spread evenly from this place, so their midpoint stays fixed.
    const Point2D centre{120, 100};
    const Point2D before = onPicture(centre);
    const auto send = [&](ui::TouchPhase phase, double spread) {
        window->sendTouches({{1, phase, {centre.x - spread / 2, centre.y}}, {2, phase, {centre.x + spread / 2, centre.y}}},
                            clock.clock().now());
    };
    send(ui::TouchPhase::began, 40);
    send(ui::TouchPhase::moved, 80);
    EXPECT_DOUBLE_EQ(surface().brushCircleView->alpha(), 0) << "hidden while zooming";
    send(ui::TouchPhase::moved, 120);
    send(ui::TouchPhase::ended, 120);
    // The fingers triple their distance; the lower bound leaves room for movement spent before the
    // pinch is recognised.
    EXPECT_GT(zoom(), 1.5 * kFit);
    const Point2D after = onPicture(centre);
    EXPECT_NEAR(after.x, before.x, 1e-6) << "the picture point under the fingers stays there";
    EXPECT_NEAR(after.y, before.y, 1e-6);
    EXPECT_DOUBLE_EQ(surface().brushCircleView->alpha(), 0.5);
}

// A finger hides what it touches, so the brush works above it; a mouse's pointer hides nothing,
// so the brush works under it, the finger circle on the brush's. Neither scrolls.
TEST_F(Canvas, ADragPaintsAboveAFingerAndUnderAPointerAndNeverScrolls) {
    // Zoomed in, the picture is larger than the window and could scroll, so an unchanged content
    // offset means something.
    test::pinch(*window, {200, 150}, 60, 180);
    const Point2D offset = canvas->scrollView->contentOffset();
    const double raise = *surface().offsetDistanceInPixel;
    // The brush's place and the touch must lie clearly apart, or the two mask checks below could
    // not tell them from each other.
    ASSERT_GT(raise, 20);
    host::PointerInput mouse(*window);
    struct Case {
        const char* name;
        std::function<void(Point2D, Point2D)> drag;
        double raised;  // how far above the touch the brush works, in picture points
    };
    const Case cases[] = {
        {"finger", [&](Point2D from, Point2D to) { Finger(*window).drag(from, to, 8); }, raise},
        {"mouse",
         [&](Point2D from, Point2D to) {
             mouse.press(from, clock.clock().now());
             for (int i = 1; i <= 8; ++i)
                 mouse.drag({from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8}, clock.clock().now());
             mouse.release(to, clock.clock().now());
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface().maskImage1 = img::Image::make(img::Bitmap(cv::Mat(8, 8, CV_8UC4, cv::Scalar(0, 0, 0, 255))));
        // The new mask has to be set before reset, which starts the editing over from it;
        // otherwise the second case would still hold the first one's stroke.
        surface().reset();  // a black mask for each case
        c.drag({60, 200}, {340, 200});
        EXPECT_EQ(canvas->scrollView->contentOffset(), offset);
        const auto mask = surface().editedMasks().first;
        ASSERT_TRUE(mask->writePNG(test::outputPath(std::string("mask_editor_drag_") + c.name + ".png")));
        // The middle of the stroke. Dividing by 800 and 600 separately turns it into fractions,
        // since the mask is square and the picture is not.
        const Point2D touched = onPicture({200, 200});
        EXPECT_EQ(test::greyAt(*mask, touched.x / 800, (touched.y - c.raised) / 600), 255) << "the brush's place";
        // For the finger this is the spot under the touch; for the mouse it is the spot where a
        // raised brush would have painted.
        const double elsewhere = c.raised > 0 ? touched.y : touched.y - raise;
        EXPECT_EQ(test::greyAt(*mask, touched.x / 800, elsewhere / 600), 0) << "painted nowhere else";
        EXPECT_NEAR(surface().offsetCircleView->center().y - surface().brushCircleView->center().y, c.raised, 1e-6)
            << "the finger circle lies where the touch is";
    }
}

TEST_F(Canvas, StrokesBesideThePictureChangeNothingAndNoPlacesAreIgnored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // At a zoom of 0.25 the picture covers 100 to 300 across and 75 to 225 down, so a stroke at y
    // = 290 passes well below it.
    test::pinch(*window, {200, 150}, 200, 50);  // zoomed out: the picture leaves a margin around it
    ASSERT_DOUBLE_EQ(zoom(), kFit / 2);
    // With no offset the brush works at the touch, so a stroke in the margin cannot reach up into
    // the picture.
    canvas->setNormalizedOffsetDistance(0);
    Finger finger(*window);
    finger.drag({10, 290}, {390, 290}, 8);  // along the bottom margin
    // reshape(1) lays the four channels side by side. Opaque alpha alone gives one 255 per pixel,
    // so a count of exactly one per pixel means that no colour channel holds a 255.
    EXPECT_EQ(cv::countNonZero(surface().editedMasks().first->pixels()->mat().reshape(1) == 255),
              MaskEditingMetalView::maskSide * MaskEditingMetalView::maskSide) << "black all over";

    // One of the two fingers has no valid position, so there is no distance to zoom by and the
    // zoom must stay as it was.
    window->sendTouches({{1, ui::TouchPhase::began, {nan, nan}}, {2, ui::TouchPhase::began, {200, 150}}}, 0);
    window->sendTouches({{1, ui::TouchPhase::moved, {nan, 10}}, {2, ui::TouchPhase::moved, {260, 150}}}, 0.1);
    window->sendTouches({{1, ui::TouchPhase::ended, {nan, 10}}, {2, ui::TouchPhase::ended, {260, 150}}}, 0.2);
    EXPECT_DOUBLE_EQ(zoom(), kFit / 2);

    finger.drag({10, 150}, {200, 150}, 8);  // from the margin across the left edge
    const auto mask = surface().editedMasks().first;
    // A fifth of the way across the picture is window x = 140, which lies on the stroke once it
    // has entered at x = 100.
    EXPECT_EQ(test::greyAt(*mask, 0.2, 0.5), 255);
    EXPECT_TRUE(std::isfinite(canvas->currentTouchLocation.x));
}

TEST_F(Canvas, TheLoupeShowsTheAreaAroundTheBrushMagnified) {
    canvas->setNormalizedBrushSize(0);  // 0.035 of the longer side: the loupe magnifies 108 / (2.84 × brush on screen)
    canvas->setNormalizedOffsetDistance(0);
    const double brush = *surface().brushSizeInPixel;
    Finger finger(*window);
    finger.down({200, 200});
    finger.move({230, 200});
    EXPECT_TRUE(canvas->magnifyingView->isHidden()) << "shown from the first painting move on";
    finger.move({260, 200});
    ASSERT_FALSE(canvas->magnifyingView->isHidden());
    EXPECT_EQ(canvas->magnifyingView->frame(), canvas->topMagnifierFrame);
    // The brush is 14 on screen, so the magnification is 108 / 39.76, or about 2.7.
    EXPECT_GT(108 / (2.84 * brush * zoom()), 2.5);

    // The picture's colours give where each loupe pixel looks: 2.84 brushes across, centred on the
    // brush; the painted middle row shows tinted, as on the surface.
    const Point2D centre = onPicture({260, 200});
    const img::Bitmap shown = loupe();
    struct Sample {
        int x, y;
        bool tinted;
    };
    // The loupe covers 2.84 × 28 = 79.5 picture points. Its centre lies on the stroke, while rows
    // 15 and 95 look about 28 and 31 points above and below it, where nothing is painted.
    for (const Sample at : {Sample{54, 54, true}, Sample{10, 15, false}, Sample{100, 95, false}}) {
        SCOPED_TRACE(at.x);
        // The half added to the pixel index aims at the pixel's centre; the result is the place on
        // the picture that this loupe pixel should show.
        const double px = centre.x + ((at.x + 0.5) / 108 - 0.5) * 2.84 * brush;
        const double py = centre.y + ((at.y + 0.5) / 108 - 0.5) * 2.84 * brush;
        // Red grows from 0 to 255 across the picture and green does so down it, so a colour names
        // its position. The tint is half-strength red: it moves red halfway to 255 and halves
        // green.
        const double red = 255 * px / 799, green = 255 * py / 599;
        const std::uint8_t* p = shown.row(at.y) + 4 * at.x;
        EXPECT_NEAR(p[2], at.tinted ? red + (255 - red) / 2 : red, 3);
        EXPECT_NEAR(p[1], at.tinted ? green / 2 : green, 3);
    }
    finger.up({260, 200});
    EXPECT_TRUE(canvas->magnifyingView->isHidden());
}

// The loupe rests in the top left corner and changes to the top right when the touch would lie
// under it. It goes by the touch of the event before, which is why the tap comes first and why the
// move back needs a second event.
TEST_F(Canvas, TheLoupeGetsOutOfTheFingersWay) {
    Finger finger(*window);
    finger.tap({40, 40});  // the last touch lies where the loupe rests
    finger.down({40, 60});
    finger.move({70, 60});
    finger.move({90, 60});
    const Rect2D right{{400 - 10 - 108, 10}, {108, 108}};
    EXPECT_EQ(canvas->magnifyingView->frame(), right);

    // Into the loupe: one event later it moves to the other corner.
    finger.move({340, 60});
    // The right-hand loupe spans x from 282 to 390, so the move to 340 entered it and this next
    // event sends it back.
    finger.move({350, 60});
    EXPECT_EQ(canvas->magnifyingView->frame(), canvas->topMagnifierFrame);
    // The frame has already changed, but the presentation layer still shows the animation. It runs
    // from a centre of x = 336 to 10 + 54 = 64 and must have arrived 0.35 seconds after the move.
    clock.clock().advance(0.15);
    EXPECT_GT(canvas->magnifyingView->layer().presentation().position.x, 64) << "still on its way";
    clock.clock().advance(0.2);
    EXPECT_DOUBLE_EQ(canvas->magnifyingView->layer().presentation().position.x, 64);
    finger.up({350, 60});
}
