// One placed accessory driven by real touches through the window: where it first appears and which
// way up, how moves, corner turns, side stretches, reshapes, pinches and turns change its corners
// and where their limits stop them, the erase mask, and input that is no proper shape or number.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/ui/Compositor.hpp"
#include "tests/editor/EditorTestSupport.hpp"
#include "tests/panels/AccessoriesTestSupport.hpp"

namespace pellix::test {
namespace {

using Corners = std::array<Point2D, 4>;

// Corners run clockwise from the top left, the order in which corner(0) to corner(3) are compared.
// On the 800 x 600 canvas half the smaller side is 300, so the square reaches 150 each way from
// the centre (400, 300).
const Corners kSquare{Point2D{250, 150}, Point2D{550, 150}, Point2D{550, 450}, Point2D{250, 450}};
const Point2D kCentre{400, 300};

Corners moved(const Corners& c, double dx, double dy) {
    Corners out = c;
    for (auto& p : out) p = {p.x + dx, p.y + dy};
    return out;
}

// Turned clockwise on screen (y points down) about the centre.
Corners turned(const Corners& c, double radians, Point2D about = kCentre) {
    // The offsets x and y are taken before p is overwritten, since both new coordinates need both
    // old ones. Corner 1 at (550, 150) has the offset (150, -150); turned by 45 degrees it lands
    // at about (612.1, 300), level with the centre.
    Corners out = c;
    for (auto& p : out) {
        const double x = p.x - about.x, y = p.y - about.y;
        p = {about.x + x * std::cos(radians) - y * std::sin(radians), about.y + x * std::sin(radians) + y * std::cos(radians)};
    }
    return out;
}

Corners squareOfHalfSide(double half) {
    return {Point2D{400 - half, 300 - half}, Point2D{400 + half, 300 - half}, Point2D{400 + half, 300 + half},
            Point2D{400 - half, 300 + half}};
}

using AccessoryView = AccessoriesFixture;

TEST_F(AccessoryView, ANewAccessoryIsAnUprightSquareOfHalfTheSmallerSideSelectedInSizeMode) {
    const auto view = place();
    expectCorners(*view, kSquare, 0, "first square");
    EXPECT_EQ(view->centerRectangle, kCentre);
    EXPECT_EQ(view->isSizeEnable(), 1);
    EXPECT_EQ(view->isReshapeEnable(), 0);
    EXPECT_EQ(view->isOustide(), 0);
    EXPECT_EQ(view->shouldDrawControl(), 1);
    EXPECT_EQ(view->getSlider(), 1.0f);

    // Each quadrant of the picture in its quarter of the square, nothing outside it.
    const img::Bitmap drawn = shown(*view);
    // One pixel per point here, so the view coordinates used in these tests serve directly as
    // pixel positions in the drawn bitmap.
    EXPECT_EQ(drawn.width(), 800);
    EXPECT_EQ(drawn.height(), 600);
    EXPECT_EQ(pixelAt(drawn, 300, 200), kRed);
    EXPECT_EQ(pixelAt(drawn, 500, 200), kGreen);
    EXPECT_EQ(pixelAt(drawn, 500, 400), kBlue);
    EXPECT_EQ(pixelAt(drawn, 300, 400), kYellow);
    // Four points lie 5 outside the middle of each side, and one lies near the canvas corner. All
    // must be fully transparent, not just black.
    for (const Point2D p : {Point2D{245, 300}, Point2D{555, 300}, Point2D{400, 145}, Point2D{400, 455}, Point2D{10, 10}})
        EXPECT_EQ(pixelAt(drawn, p.x, p.y), kClear) << p.x << ", " << p.y;

    // The window shows the same, with the white frame and handles over it.
    window->layoutIfNeeded();
    // The compositor's frame includes what lies over the accessory, while shown() reads only the
    // accessory's own drawable. That is why the handle colours are looked for here. Channels are
    // in the order blue, green, red, alpha.
    auto frame = ui::Compositor::render(*window, 1);
    ASSERT_TRUE(frame);
    EXPECT_EQ(pixelAt(*frame, 300, 200), kRed);
    EXPECT_EQ(pixelAt(*frame, 500, 400), kBlue);
    const cv::Vec4b handle = pixelAt(*frame, 550, 150);
    EXPECT_EQ(handle, (cv::Vec4b{255, 255, 255, 255})) << "the corner handle";
    const cv::Vec4b side = pixelAt(*frame, 550, 300);
    EXPECT_EQ(side, (cv::Vec4b{255, 144, 30, 255})) << "the side handle";
    (void)img::Image::make(std::move(*frame))->writePNG(outputPath("panels_accessory_first_square.png"));
}

// One drag on a freshly placed square. The corners in expected follow the order of kSquare, and
// reshape says whether reshape mode is turned on before the finger goes down.
struct GestureCase {
    const char* name;
    bool reshape;
    Point2D from, to;
    Corners expected;
};

TEST_F(AccessoryView, OneFingerMovesTurnsStretchesAndReshapesAsItsHandleSays) {
    // Distance from the centre to a corner, about 212.1. A drag from corner 1 to (400 + r, 300)
    // therefore ends exactly where that corner stands after a turn of 45 degrees.
    const double r = 150 * std::numbers::sqrt2;
    // The drags take four steps. Towards the top edge each step is 200: the centre can go from 300
    // to 100, but one more would put it at -100, so y stops 200 up while x makes its full 60. The
    // start (575, 125) is about 35 from corner 1, inside a reach of about 45. Side stretches use
    // only the movement across the side: the 37 down in the right side's drag has no effect.
    const GestureCase cases[] = {
        {"moved from inside", false, {400, 300}, {450, 340}, moved(kSquare, 50, 40)},
        // Steps of 150: the step that would take the centre past the right edge is held back on x
        // only, while y follows the finger.
        {"held at the right edge", false, {400, 300}, {1000, 360}, moved(kSquare, 300, 60)},
        {"held at the top edge", false, {400, 300}, {460, -500}, moved(kSquare, 60, -200)},
        {"turned by a corner", false, {550, 150}, {400 + r, 300}, turned(kSquare, std::numbers::pi / 4)},
        // Within reach of corner 1 but outside the square: still the handle, never a move.
        {"turned from beside a corner", false, {575, 125}, {575, 475}, turned(kSquare, std::numbers::pi / 2)},
        {"right side stretched", false, {550, 300}, {630, 337},
         {Point2D{250, 150}, Point2D{630, 150}, Point2D{630, 450}, Point2D{250, 450}}},
        {"top side stretched", false, {400, 150}, {420, 100},
         {Point2D{250, 100}, Point2D{550, 100}, Point2D{550, 450}, Point2D{250, 450}}},
        {"left side pushed inwards", false, {250, 300}, {290, 280},
         {Point2D{290, 150}, Point2D{550, 150}, Point2D{550, 450}, Point2D{290, 450}}},
        {"corner reshaped", true, {550, 450}, {610, 480},
         {Point2D{250, 150}, Point2D{550, 150}, Point2D{610, 480}, Point2D{250, 450}}},
        {"side midpoints are no handles when reshaping", true, {550, 300}, {600, 330}, moved(kSquare, 50, 30)},
    };
    for (const GestureCase& c : cases) {
        // Every expected shape is derived from kSquare, so the accessory changed by the previous
        // case has to go before a new one is placed.
        container->discardChanges();
        const auto view = place();
        // This must follow place(), because a new accessory starts in size mode.
        if (c.reshape) container->activateAccessoriesReshape();
        drag(c.from, c.to);
        expectCorners(*view, c.expected, 0.02, c.name);
        // Midpoints and centre follow the corners.
        for (int i = 0; i < 4; ++i) {
            // controlLocation holds x, y pairs: entries 0 to 7 are the corners, 8 to 15 the
            // midpoints. Handle i + 4 lies between corner i and the next one, wrapping round at
            // the end: handle 7, in entries 14 and 15, is halfway between corners 3 and 0.
            EXPECT_NEAR(view->controlLocation[2 * (i + 4)], (view->corner(i).x + view->corner((i + 1) % 4).x) / 2, 1e-3) << c.name;
            EXPECT_NEAR(view->controlLocation[2 * (i + 4) + 1], (view->corner(i).y + view->corner((i + 1) % 4).y) / 2, 1e-3) << c.name;
        }
        EXPECT_EQ(view->curControlIndex, -1) << c.name << ": no handle once the finger lifts";
        EXPECT_FALSE(view->isTouchRunning()) << c.name;
    }
}

TEST_F(AccessoryView, AStretchFollowsTheWholeDragSoFarAndStaysOnThePicture) {
    const auto view = place();
    ui::test::Finger finger(*window);
    finger.down({550, 300});
    // Measured from the touch-down point the moves are 15, 90, 150 and 60. Each must be applied to
    // the shape as it was at the start; adding every total to the already stretched shape would
    // put the right side at 550 + 315 = 865 instead of 610.
    for (const double x : {565.0, 640.0, 700.0, 610.0}) finger.move({x, 300});
    finger.up({610, 300});
    settle();
    expectCorners(*view, {Point2D{250, 150}, Point2D{610, 150}, Point2D{610, 450}, Point2D{250, 450}}, 0.02,
                  "back to where the finger is, not where it went");

    // A stretch that would take the centre off the picture is not made.
    container->discardChanges();
    const auto second = place();
    // The first step only starts the pan; at x 1150 the centre is at 700, at 1450 it would be at 850.
    drag({550, 300}, {1450, 300}, 3);
    // The right side itself may go to 1150, far beyond the 800 wide picture: the limit is on the
    // centre, not on the corners.
    expectCorners(*second, {Point2D{250, 150}, Point2D{1150, 150}, Point2D{1150, 450}, Point2D{250, 450}}, 0.02,
                  "the step that would take the centre off the picture is refused");
}

TEST_F(AccessoryView, PinchesScaleAboutTheCentreOneClampedStepAtATime) {
    struct Case {
        const char* name;
        // The second spread starts the pinch; each step after it scales by its spread over the
        // one before, the first of them over the spread the fingers came down with.
        std::vector<double> spreads;
        // Half the side of the expected square; a new accessory has 150.
        double half;
    };
    // The spread of 110 or 90 only gets the pinch recognised and must not enter the product. For
    // the first case the scale is 150 / 100 = 1.5, giving a half side of 225; dividing by 110
    // would give about 204.5. In the fourth case the steps are 120 / 100 = 1.2 and 132 / 120 =
    // 1.1.
    const Case cases[] = {
        {"by 1.5", {100, 110, 150}, 225},
        {"2.5 counts as 1.8", {100, 110, 250}, 150 * 1.8},
        {"0.3 counts as 0.6", {100, 90, 30}, 150 * 0.6},
        {"each step on its own", {100, 110, 120, 132}, 150 * 1.2 * 1.1},
        // Mean centre-to-corner distances 212, 382, 687, 1237: once past the larger side (800) no step grows it.
        {"growing stops past the larger side", {100, 110, 180, 324, 583.2, 1049.76, 1889.568}, 150 * 1.8 * 1.8 * 1.8},
        // 212, 127, 76: below a tenth of the larger side (80) no step shrinks it.
        {"shrinking stops below a tenth of it", {100, 90, 60, 36, 21.6, 12.96}, 150 * 0.6 * 0.6},
    };
    for (const Case& c : cases) {
        container->discardChanges();
        const auto view = place();
        // The fingers come down 50 either side of the centre, inside the square. Later positions
        // may lie outside it or even off the canvas without ending the pinch.
        pinch(kCentre, c.spreads);
        expectCorners(*view, squareOfHalfSide(c.half), 0.05, c.name);
        EXPECT_NEAR(view->centerRectangle.x, kCentre.x, 1e-3) << c.name;
        EXPECT_NEAR(view->centerRectangle.y, kCentre.y, 1e-3) << c.name;
    }
    // Fingers that start off the accessory leave it alone, and so do turns.
    container->discardChanges();
    const auto view = place();
    // These fingers land at x 650 and 750, beyond the right side at 550 and out of reach of its
    // handles. The turn below starts at x 600 and 700 on y 520, under the square and also out of
    // reach.
    pinch({700, 300}, {100, 110, 200});
    turn({650, 520}, {0, 0.1, 0.6});
    expectCorners(*view, kSquare, 0, "fingers off the accessory");
}

TEST_F(AccessoryView, TwoFingersTurnItAboutItsCentreAndDragItWhatEverTheMode) {
    auto view = place();
    // The small turn of 0.08 gets the gesture recognised, yet the result must be the full 30
    // degrees from touch-down, with that first part not lost.
    turn(kCentre, {0, 0.08, std::numbers::pi / 6});
    expectCorners(*view, turned(kSquare, std::numbers::pi / 6), 0.02, "turned by 30 degrees");
    EXPECT_EQ(view->centerRectangle, kCentre) << "the stored centre stays";

    container->discardChanges();
    view = place();
    container->activateAccessoriesErase();
    ASSERT_TRUE(view->isEraseEnable());
    // Both fingers shift equally and stay 40 apart on a level line, so there is nothing to scale
    // or turn. Their midpoint goes from (400, 300) through (415, 310) to (450, 340), which is the
    // expected move of 50 and 40.
    twoFingers({Point2D{380, 300}, Point2D{420, 300}}, {{Point2D{395, 310}, Point2D{435, 310}}, {Point2D{430, 340}, Point2D{470, 340}}});
    expectCorners(*view, moved(kSquare, 50, 40), 0.02, "two fingers move it in erase mode");
    EXPECT_TRUE(view->isEraseEnable()) << "erase mode comes back when the fingers lift";
    const img::Bitmap before = shown(*view);
    drag({400, 250}, {420, 300});
    expectCorners(*view, moved(kSquare, 50, 40), 0, "one finger in erase mode only paints");
    // (410, 275) is halfway along the one-finger stroke and inside the moved square, so a painted
    // stroke must change it.
    EXPECT_NE(pixelAt(shown(*view), 410, 275), pixelAt(before, 410, 275));
}

TEST_F(AccessoryView, ErasingAndRestoringChangeOnlyTheBrushedArea) {
    const auto view = place();
    const img::Bitmap original = shown(*view);
    container->activateAccessoriesErase();
    drag({300, 200}, {500, 200});
    const img::Bitmap erased = shown(*view);

    // The brush is 78 pixels across (150 × 800 ÷ 1536); its dabs run from the touch-down point
    // towards the last point.
    const double radius = 39 + 1.5;
    // Clamping x to the stroke's ends makes this the distance to a segment, so the area allowed
    // has round ends. A point at (280, 200) is 20 from the path, not 0.
    const auto distanceToPath = [](double x, double y) {
        const double along = std::clamp(x, 300.0, 500.0);
        return std::hypot(x - along, y - 200);
    };
    int changed = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            if (pixelAt(erased, x, y) == pixelAt(original, x, y)) continue;
            ++changed;
            // The half added to each index measures from the pixel's centre.
            ASSERT_LE(distanceToPath(x + 0.5, y + 0.5), radius) << x << ", " << y;
        }
    // Guards against a stroke that stays within bounds by hardly painting. The straight part alone
    // would cover about 200 x 78 = 15,600 pixels, which leaves room for dabs that stop short of
    // the last point.
    EXPECT_GT(changed, 10000);
    EXPECT_EQ(pixelAt(erased, 400, 200), kClear) << "the middle of the path is gone";
    EXPECT_EQ(pixelAt(erased, 300, 260), kRed) << "beside it the accessory stays";

    // Restored over the whole erased band: the accessory as it was, to the last pixel.
    container->activateAccessoriesRestore();
    ASSERT_TRUE(view->isRestoreEnable());
    ASSERT_FALSE(view->isEraseEnable());
    // With a brush 78 across, the three strokes cover y from 141 to 259, more than the erased 161
    // to 239, and overrun both ends of the erased path. The first starts only 30 from corner 0,
    // within a handle's reach, so the corner check at the end also shows that painting does not
    // pick up a handle.
    for (const double y : {180.0, 200.0, 220.0}) drag({250, y}, {560, y}, 8);
    const img::Bitmap restored = shown(*view);
    EXPECT_EQ(cv::norm(restored.mat(), original.mat(), cv::NORM_INF), 0);
    expectCorners(*view, kSquare, 0, "painting never moves the accessory");
}

TEST_F(AccessoryView, HandlesAndTheBrushKeepTheirSizeOnScreenWhenZoomed) {
    const auto view = place();
    // The reach is 32 x 800 / 568, about 45.07, so 44 beside the corner hits and 46 misses. At
    // zoom 2 it halves to about 22.5, and on a tablet at that zoom to about 11.3, which is what
    // the pairs of offsets below straddle.
    const double unit = view->controlUnit();
    EXPECT_NEAR(unit, 800 / 568.0, 1e-12);
    // 32 units of reach on a phone: 45 points at this zoom.
    EXPECT_EQ(view->findClosestPoint({550 + 44, 150}), 1);
    EXPECT_EQ(view->findClosestPoint({550 + 46, 150}), -1);
    container->setZoomScale(2);
    EXPECT_NEAR(view->controlUnit(), unit / 2, 1e-12);
    EXPECT_EQ(view->findClosestPoint({550 + 22, 150}), 1);
    EXPECT_EQ(view->findClosestPoint({550 + 24, 150}), -1);
    // The brush size is read after a stroke has been painted. At zoom 2 it is 78.125 / 2, rounded
    // to 39.
    view->paintMask({100, 100}, {101, 100});
    EXPECT_EQ(view->brushShader->kBrushSize, std::round(150 * 800 / 1536.0 / 2));
    EXPECT_NEAR(view->rectShapeLayer->lineWidth(), unit, 1e-9) << "the frame: 2 units";
    {
        ScopedProfile tablet(ui::DeviceProfile::pad());
        EXPECT_EQ(view->findClosestPoint({550 + 10, 150}), 1) << "half the reach on a tablet";
        EXPECT_EQ(view->findClosestPoint({550 + 12, 150}), -1);
    }
    // Ties keep the lower handle; midpoints count only in size mode.
    EXPECT_EQ(view->findClosestPoint({550, 300}), 5);
    // Once midpoints no longer count, the nearest handle to (550, 300) is a corner 150 away, far
    // out of reach, hence -1.
    view->disableSize();
    view->enableReshape();
    EXPECT_EQ(view->findClosestPoint({550, 300}), -1);
}

TEST_F(AccessoryView, GesturesNotifyTheSliderAtTheirStartAndEnd) {
    place();
    // The fixture records from its constructor on, so anything posted while placing is dropped
    // first. Each gesture must then add exactly one 0 at its start and one 1 at its end.
    sliderShown.clear();
    drag({400, 300}, {420, 330});
    pinch(kCentre, {100, 110, 120});
    turn(kCentre, {0, 0.1, 0.2});
    EXPECT_EQ(sliderShown, (std::vector<int>{0, 1, 0, 1, 0, 1}));
}

TEST_F(AccessoryView, NumbersThatAreNoNumbersChangeNothing) {
    const auto view = place();
    // NaN compares false with every limit, so clamping alone would let it through, and one bad
    // corner would spread to the midpoints and the centre. Infinity can be clamped, so as a scale
    // it counts as an ordinary largest step: 150 x 1.8 = 270.
    view->rectTranslate(NAN, 3);
    view->rotationRectWithAngle(NAN);
    view->scaleRectSize(NAN);
    view->scaleRectSize(INFINITY);  // a clamped step: grows by 1.8
    expectCorners(*view, squareOfHalfSide(150 * 1.8), 0.05, "only the infinite scale counted, clamped");
    view->setControl();
    // No finger has picked a handle in these direct calls, so the test sets the index and the
    // corners to work from itself: 5 is the midpoint of the right side, and 2, further down, the
    // bottom right corner.
    view->curControlIndex = 5;
    view->controlLocationTemp = kSquare;
    view->translateSideRectSize({NAN, 300}, {550, 300});
    view->curControlIndex = 2;
    view->enableReshape();
    view->pointTranslateReshape(INFINITY, 0);
    // Clears the handle set by hand, so that the finger below starts with none held.
    view->curControlIndex = -1;
    expectCorners(*view, kSquare, 0, "no step without a number");
    EXPECT_TRUE(view->isControlValid());

    // A finger that reports no position mid-drag.
    ui::test::Finger finger(*window);
    finger.down({400, 300});
    finger.move({420, 300});
    finger.move({NAN, NAN});
    finger.up({NAN, NAN});
    settle();
    EXPECT_TRUE(view->isControlValid());
    const img::Bitmap drawn = shown(*view);
    // Sampled relative to the centre because the valid part of the drag may have moved the
    // accessory. 50 up and left of the centre is well inside the red quadrant, which is 150 wide.
    EXPECT_EQ(pixelAt(drawn, view->centerRectangle.x - 50, view->centerRectangle.y - 50), kRed) << "still drawn";
}

TEST_F(AccessoryView, ShapesWithNoAreaOrCrossedSidesDrawWhatTheyCanAndAreStillHit) {
    struct Case {
        const char* name;
        Corners shape;
        Point2D hit, miss;
        bool drawsSomething;
    };
    // The bow tie's sides cross at (400, 300), leaving a triangle on the left and one on the
    // right: (300, 300) is in the left one, (400, 180) in the gap above the crossing. The last
    // shape covers the whole canvas, so its miss point is only a filler that the check below
    // skips.
    const Case cases[] = {
        {"one point", {Point2D{400, 300}, Point2D{400, 300}, Point2D{400, 300}, Point2D{400, 300}}, {400, 300}, {600, 300}, false},
        {"a line", {Point2D{200, 300}, Point2D{600, 300}, Point2D{600, 300}, Point2D{200, 300}}, {400, 300}, {400, 100}, false},
        {"crossed (a bow tie)", {Point2D{250, 150}, Point2D{550, 450}, Point2D{550, 150}, Point2D{250, 450}}, {300, 300}, {400, 180}, true},
        {"corners off the picture", {Point2D{-900, -700}, Point2D{1700, -700}, Point2D{1700, 1300}, Point2D{-900, 1300}}, {10, 10}, {0, 0}, true},
    };
    for (const Case& c : cases) {
        container->discardChanges();
        const auto view = place();
        for (int i = 0; i < 4; ++i) {
            view->controlLocation[2 * i] = static_cast<float>(c.shape[i].x);
            view->controlLocation[2 * i + 1] = static_cast<float>(c.shape[i].y);
        }
        // Writing the corners directly leaves the midpoints and the centre at their old values, so
        // they must be worked out again before drawing and hit testing.
        view->updateMidPointsAndCentre();
        view->drawAccessory();
        settle();
        const img::Bitmap drawn = shown(*view);
        // countNonZero takes a single channel only, so the four-channel picture is viewed as one
        // channel four times as wide.
        EXPECT_EQ(cv::countNonZero(drawn.mat().reshape(1)) > 0, c.drawsSomething) << c.name;
        EXPECT_TRUE(view->isInsideControlPoint(c.hit)) << c.name;
        EXPECT_TRUE(std::string(c.name) == "corners off the picture" || !view->isInsideControlPoint(c.miss)) << c.name;
        // A commit still gives a picture when the shape has no area and nothing was drawn.
        EXPECT_TRUE(view->commitChange()) << c.name;
    }
}

TEST_F(AccessoryView, NothingIsDrawnBesideTheShapeWhereverItStands) {
    // Squares whose last rows read the picture's last texels, and turned ones.
    const auto view = place();
    struct Case {
        Point2D topLeft;
        double side, turn;
    };
    for (const Case& c : {Case{{235, 37.5}, 300, 0}, Case{{10, 10}, 580, 0}, Case{{219.5, 299.5}, 300.5, 0},
                          Case{{300, 200}, 200, 0.3}, Case{{0, 0}, 600, 0}}) {
        Corners square{c.topLeft, Point2D{c.topLeft.x + c.side, c.topLeft.y}, Point2D{c.topLeft.x + c.side, c.topLeft.y + c.side},
                       Point2D{c.topLeft.x, c.topLeft.y + c.side}};
        const Point2D centre{c.topLeft.x + c.side / 2, c.topLeft.y + c.side / 2};
        // The centre is passed explicitly, since the default is the canvas centre and these
        // squares stand elsewhere.
        square = turned(square, c.turn, centre);
        for (int i = 0; i < 4; ++i) {
            view->controlLocation[2 * i] = static_cast<float>(square[i].x);
            view->controlLocation[2 * i + 1] = static_cast<float>(square[i].y);
        }
        view->updateMidPointsAndCentre();
        view->drawAccessory();
        settle();
        const img::Bitmap drawn = shown(*view);
        int stray = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const Point2D p{x + 0.5 - centre.x, y + 0.5 - centre.y};
                // Turns the pixel's offset back by the square's angle, so that a turned square can
                // be tested like an upright one. For the side of 200 turned by 0.3, the top right
                // corner at offset (125.1, -66.0) comes back to (100, -100). The extra 1 in the
                // test below allows for pixels cut by an edge.
                const double u = p.x * std::cos(c.turn) + p.y * std::sin(c.turn), v = -p.x * std::sin(c.turn) + p.y * std::cos(c.turn);
                const bool outside = std::abs(u) > c.side / 2 + 1 || std::abs(v) > c.side / 2 + 1;
                if (outside && pixelAt(drawn, x, y) != kClear) ++stray;
            }
        EXPECT_EQ(stray, 0) << c.topLeft.x << ", " << c.topLeft.y << " side " << c.side;
    }
}

TEST_F(AccessoryView, CommittingHandsBackTheAccessoryOnceAndEndsItsEditing) {
    const auto view = place();
    // Half strength scales colour and alpha alike: 255 x 0.5 is about 128 in both the red channel
    // (index 2) and the alpha (index 3).
    container->accessoriesSliderSetter(0.5);
    settle();
    // Taken before the commit, because the committed picture has to match the last drawing
    // exactly, half strength included.
    const img::Bitmap drawn = shown(*view);
    const auto picture = view->commitChange();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), (core::Size2D{800, 600}));
    EXPECT_EQ(cv::norm(picture->pixels()->mat(), drawn.mat(), cv::NORM_INF), 0);
    const cv::Vec4b halfRed = pixelAt(*picture->pixels(), 300, 200);
    EXPECT_NEAR(halfRed[2], 128, 1);
    EXPECT_NEAR(halfRed[3], 128, 1);
    EXPECT_EQ(view->commitChange(), nullptr) << "a second commit gives nothing";
    EXPECT_EQ(view->getSlider(), 0.0f);
    EXPECT_EQ(view->isSizeEnable(), 0);
}

// Works without the fixture, whose canvas always has an area, and builds the view directly. Either
// side being zero is enough to leave no drawable, so shown() cannot be used here: it dereferences
// presentedDrawable.
TEST(AccessoryViewOfNoArea, DrawsNothingAndCommitsNothing) {
    core::ScopedManualClock clock;
    for (const core::Size2D size : {core::Size2D{800, 0}, core::Size2D{0, 600}, core::Size2D{0, 0}}) {
        auto view = AccessoriesView::initWithFrame({{0, 0}, size}, quadrantPicture());
        view->layoutIfNeeded();
        view->drawAccessory();
        EXPECT_EQ(view->presentedDrawable, nullptr) << size.width << " x " << size.height;
        EXPECT_EQ(view->commitChange(), nullptr);
    }
}

}  // namespace
}  // namespace pellix::test
