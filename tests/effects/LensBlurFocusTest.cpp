// The lens blur's focus circle, driven through the view layer's gestures: where it goes, how large
// it gets, what the sliders do, and what reaches the pass.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "effects/LensBlurViewController.hpp"
#include "effects/ZVRFxlaneView.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Compositor.hpp"
#include "tests/effects/EffectsTestSupport.hpp"
#include "tests/platform/cloud/AnalyticsEvents.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/services/AnalyticsFixture.hpp"

namespace pellix {
namespace {

using filters::test::pixel;

// The canvas container as the focus circle sees it: a parent view (in a window) holding the
// shown picture (the circle host) and the filter display laid over it.
class Host : public LensBlurHostProtocol {
public:
    // The default 300 × 400 makes a 3-4-5 triangle with a diagonal of exactly 500, so the sizes
    // derived from it come out round. Parent and picture sizes are separate arguments because the
    // circle's limits depend on both. The display takes the picture's frame, so a fraction of the
    // display is also a fraction of the picture.
    explicit Host(core::Size2D parentSize = {300, 400}, core::Size2D pictureSize = {300, 400})
        : parent(std::make_shared<ui::View>(core::Rect2D{{0, 0}, parentSize})),
          picture(std::make_shared<ui::View>(core::Rect2D{{0, 0}, pictureSize})),
          display(std::make_shared<ZVRFxlaneView>(core::Rect2D{{0, 0}, pictureSize})) {
        // The picture goes in before the display, which therefore lies on top of it. The circle
        // joins the same parent later as a third subview.
        parent->addSubview(picture);
        parent->addSubview(display);
    }

    std::shared_ptr<ui::View> parent, picture;
    std::shared_ptr<ZVRFxlaneView> display;
    // Counts the requests to redraw the canvas; nothing is drawn here.
    int canvasDraws = 0;

    std::shared_ptr<ui::View> parentView() override { return parent; }
    std::shared_ptr<ui::View> circleHostView() override { return picture; }
    std::shared_ptr<ui::View> fxlaneView() override { return display; }
    core::Point2D circleCenter() override { return display->center(); }
    // Turns a point of the parent into fractions of the display, the unit the filters take for
    // their centre. With the default sizes (200, 230) becomes (200/300, 230/400). A display of no
    // size makes the divisor zero, so the result is then not a finite number.
    core::Point2D convertCenterToGPUCoordinate(core::Point2D point) override {
        const core::Point2D p = parent->convertPointTo(point, display.get());
        return {p.x / display->bounds().width(), p.y / display->bounds().height()};
    }
    void updateCanvasInDisplay() override { ++canvasDraws; }
};

// The lens-blur tool as the container opens it: the pass on a small picture, the controller
// attached to the host and its circle shown.
struct Scene {
    // The order matters: the parent is in the window before touches are sent, and the pass has its
    // picture before the controller is attached, because the filter chain can't be built without
    // one. The photo of 60 × 80 has the same 3:4 shape as the default host picture, so fractions
    // of the width mean the same in both.
    explicit Scene(core::Size2D parentSize = {300, 400}, core::Size2D pictureSize = {300, 400})
        : host(std::make_shared<Host>(parentSize, pictureSize)) {
        // The parent sits at the window's origin, so touch positions in the window are also
        // positions in the parent.
        window->addSubview(host->parent);
        const auto photo = filters::test::solid(60, 80, {90, 120, 150, 255});
        pass = MetalShader::make<Lensblur_Metal>(photo->size());
        pass->setFilterIntensityValue(0);
        pass->generateFilteredTexture(photo);
        controller->addLensBlurControllerInView(host, pass);
        controller->setCircleHidden(false);
    }
    // The reference is good only while the controller lives; a test that resets the controller
    // must not call this afterwards.
    JQCircleView& circle() const { return *controller->circleView; }
    // Two fingers about a point, `from` and then `to` points apart, moved in steps.
    void pinch(core::Point2D at, double from, double to) {
        // The fingers sit above and below the point at equal distances, so their midpoint stays
        // put and only the spread changes.
        const auto fingers = [&](double spread, ui::TouchPhase phase) {
            window->sendTouches({{1, phase, {at.x, at.y - spread / 2}}, {2, phase, {at.x, at.y + spread / 2}}},
                                core::Clock::current().now());
        };
        fingers(from, ui::TouchPhase::began);
        // Four equal steps: from 40 to 60 the spreads are 45, 50, 55 and 60. The fingers then lift
        // at the last spread, so the end adds no scaling of its own.
        for (int step = 1; step <= 4; ++step) fingers(from + (to - from) * step / 4, ui::TouchPhase::moved);
        fingers(to, ui::TouchPhase::ended);
    }
    // Whether the pass refiltered into the display since the last call.
    bool displayUpdated() {
        // The display's contents are looked at only after the queued work has run; without this a
        // finished refilter could still be waiting and be reported as missing.
        core::RunLoop::runUntilIdle();
        const bool updated = host->display->layer().contents() != nullptr;
        // Emptying the layer is what makes the next call see only a newer update. The check
        // therefore changes state: calling it twice in a row gives false the second time unless
        // something was refiltered between.
        host->display->layer().setContents(nullptr);
        return updated;
    }

    // Members are destroyed in reverse order, so the scene lets go of the controller first, while
    // it still holds the pass, the host and the window.
    std::shared_ptr<ui::Window> window = ui::test::makeWindow(320, 480);
    std::shared_ptr<Host> host;
    std::shared_ptr<Lensblur_Metal> pass;
    std::shared_ptr<LensBlurViewController> controller = std::make_shared<LensBlurViewController>();
};

// The analytics fixture is the base because moving the circle records an event, which the drag
// test reads back.
class LensBlurFocus : public test::AnalyticsFixture {};

TEST_F(LensBlurFocus, OpensWithTheDefaultCircleInTheMiddleAndTheChainInTheDisplay) {
    Scene scene;
    auto& c = *scene.controller;
    // √(300² + 400²) = 500, and the slider's maximum below is 0.15 of that, 75.
    EXPECT_NEAR(c.fxlaneDiagonalLength, 500, 1e-3);
    EXPECT_NEAR(c.transitionSliderMaxValue, 75, 1e-3);
    // A circle 200 wide centred on (150, 200) starts at (150 − 100, 200 − 100).
    EXPECT_EQ(c.circleDefaultFrame, (core::Rect2D{{50, 100}, {200, 200}}));
    EXPECT_EQ(scene.circle().frame(), c.circleDefaultFrame);
    EXPECT_EQ(scene.circle().circleGap, 40);
    EXPECT_EQ(scene.circle().numberOfCircle, 2);
    EXPECT_TRUE(scene.circle().isSelected());
    EXPECT_EQ(scene.circle().superview(), scene.host->parent.get());
    EXPECT_FALSE(scene.circle().isHidden());
    EXPECT_TRUE(c.isActivated());
    // Both radii are fractions of the display's width. The outer one is half the circle's side,
    // 200 / 2 = 100; the sharp one is half the middle ring, (200 − 40) / 2 = 80.
    EXPECT_FLOAT_EQ(scene.pass->CircleRadius, 100.0f / 300);
    EXPECT_FLOAT_EQ(scene.pass->ExcludeBlurRadius, 80.0f / 300);
    ASSERT_NE(scene.pass->vignetteFilter, nullptr);
    // The vignette is the last filter of the chain, and the display is its single target.
    ASSERT_EQ(scene.pass->vignetteFilter->targets().size(), 1u);
    EXPECT_EQ(scene.pass->vignetteFilter->targets()[0].input, scene.host->display);
    // The three recognizers differ in type, so they are converted to their base to share one loop.
    // They belong to the parent rather than to the circle, which lets gestures begin outside the
    // circle.
    for (const auto& g : {std::shared_ptr<ui::GestureRecognizer>(c.tapGesture), std::shared_ptr<ui::GestureRecognizer>(c.panGesture),
                          std::shared_ptr<ui::GestureRecognizer>(c.pinchGesture)}) {
        EXPECT_EQ(g->view(), scene.host->parent.get());
        EXPECT_TRUE(g->isEnabled());
    }
}

TEST_F(LensBlurFocus, OneFingerMovesTheCircleWithinTheParentAndTheBlurFollows) {
    Scene scene;
    // The finger travels (50, 30) and the centre moves by the same amount, from (150, 200) to
    // (200, 230).
    ui::test::Finger(*scene.window).drag({150, 200}, {200, 230});
    EXPECT_EQ(scene.circle().center(), (core::Point2D{200, 230}));
    // Blur and vignette must receive the same centre, or the darkening would no longer surround
    // the sharp area.
    EXPECT_EQ(scene.pass->blurFilter->excludeCirclePoint(), (core::Point2D{200.0 / 300, 230.0 / 400}));
    EXPECT_EQ(scene.pass->vignetteFilter->vignetteCenter(), (core::Point2D{200.0 / 300, 230.0 / 400}));
    EXPECT_TRUE(scene.displayUpdated());

    // Far beyond the top right corner: the centre stops on both edges.
    ui::test::Finger(*scene.window).drag({200, 230}, {600, -300});
    // Unclamped, the drag of (400, −530) would put the centre at (600, −300). Each axis stops on
    // its own at the parent's edge, which in the filters' fractions is (1, 0).
    EXPECT_EQ(scene.circle().center(), (core::Point2D{300, 0}));
    EXPECT_EQ(scene.pass->blurFilter->excludeCirclePoint(), (core::Point2D{1, 0}));

    // Each event is turned into text and searched for the tag, so an event counts once however
    // often the tag occurs in it.
    int tagged = 0;
    for (const auto& event : test::recordedEvents())
        tagged += event.dump().find("edit-blur_circle_moved") != std::string::npos;
    // The bound is at most one and the later check compares with this count, so the test holds
    // whether or not the tag had already been used up before it began.
    EXPECT_LE(tagged, 1) << "only the first move of a run is tagged";
    ui::test::Finger(*scene.window).drag({100, 100}, {120, 120});
    int taggedAfter = 0;
    for (const auto& event : test::recordedEvents())
        taggedAfter += event.dump().find("edit-blur_circle_moved") != std::string::npos;
    EXPECT_EQ(taggedAfter, tagged);
}

TEST_F(LensBlurFocus, APinchResizesAboutTheCentreWithinItsLimits) {
    struct Case {
        // The spreads of the fingers and the side the circle should end with. The circle starts at
        // 200, so the unlimited side is 200 · to / from: 300, 2000, 2000, 20 and 70 for the five
        // cases. The middle three run into a limit; the small parent allows 3 · 120 = 360, which
        // is below the 415 that the diagonal allows.
        const char* name;
        core::Size2D parent;
        double from, to, side;
    };
    // Host picture 300 × 400: D = 500, the largest circle 0.75 D + 40 = 415, the smallest 40 + 20.
    const Case cases[] = {
        {"grows one and a half times", {300, 400}, 40, 60, 300},
        {"stops at three quarters of the diagonal and the gap", {300, 400}, 20, 200, 415},
        {"stops at three times the larger side of a small parent", {120, 100}, 20, 200, 360},
        {"keeps its middle ring wider than the centre dot", {300, 400}, 100, 10, 60},
        {"shrinks while the middle ring stays wide enough", {300, 400}, 100, 35, 70},
    };
    for (const Case& c : cases) {
        // The picture stays 300 × 400 in all cases, so the diagonal and the divisor 300 used below
        // hold for the small parent too.
        Scene scene(c.parent, {300, 400});
        const core::Point2D centre = scene.circle().center();
        // The point (60, 50) lies inside even the 120 × 100 parent. In the larger parents it is
        // away from the circle's centre, so the centre checks show that the circle grows about
        // itself and not about the fingers.
        scene.pinch({60, 50}, c.from, c.to);
        EXPECT_NEAR(scene.circle().frame().width(), c.side, 1e-6) << c.name;
        EXPECT_NEAR(scene.circle().frame().height(), c.side, 1e-6) << c.name;
        EXPECT_NEAR(scene.circle().center().x, centre.x, 1e-9) << c.name;
        EXPECT_NEAR(scene.circle().center().y, centre.y, 1e-9) << c.name;
        EXPECT_FLOAT_EQ(scene.pass->blurFilter->excludeCircleRadius(), float(c.side / 2 / 300)) << c.name;
        // A pinch leaves the gap at 40, so the sharp radius follows from the side alone: a side of
        // 60 gives (60 − 40) / 2 = 10 points.
        EXPECT_FLOAT_EQ(scene.pass->blurFilter->excludeBlurSize(), float((c.side - 40) / 2 / 300)) << c.name;
    }
}

TEST_F(LensBlurFocus, ATapSelectsAndDeselectsTheCircle) {
    Scene scene;
    // (40, 40) lies outside the default circle, which starts at (50, 100): a tap on the parent is
    // enough to toggle the selection.
    ui::test::Finger(*scene.window).tap({40, 40});
    EXPECT_FALSE(scene.circle().isSelected());
    ui::test::Finger(*scene.window).tap({40, 40});
    EXPECT_TRUE(scene.circle().isSelected());
}

TEST_F(LensBlurFocus, EachSliderSelectsTheCircleSetsItsParameterAndRefilters) {
    Scene scene;
    auto& c = *scene.controller;
    // Uses up the update left from opening, so that the first check below can only be met by the
    // slider's own refilter.
    scene.displayUpdated();
    const core::Point2D centre = scene.circle().center();

    // Deselected by hand before the slider moves; a circle still selected from opening would let
    // the check pass for nothing.
    scene.circle().setIsSelected(false);
    c.lensBlurSliderValueChanged(LensBlurControlType::blur, 0.5);
    EXPECT_TRUE(scene.circle().isSelected());
    // The slider's 0 to 1 covers a radius of 0 to 70 pixels, so 0.5 gives 35.
    EXPECT_FLOAT_EQ(scene.pass->blurFilter->blurRadiusInPixels(), 35);
    EXPECT_TRUE(scene.displayUpdated());

    scene.circle().setIsSelected(false);
    c.lensBlurSliderValueChanged(LensBlurControlType::brightness, 1);
    EXPECT_TRUE(scene.circle().isSelected());
    // The brightness slider runs downwards: its full value 1 becomes an outer brightness of −0.5.
    EXPECT_FLOAT_EQ(scene.pass->vignetteFilter->outerBrightness(), -0.5);
    EXPECT_TRUE(scene.displayUpdated());

    // The widest transition ring: the gap grows by 0.15 D, the middle ring keeps its 160 points.
    c.lensBlurSliderValueChanged(LensBlurControlType::size, 1);
    // 40 + 0.15 · 500 = 115, and the frame is the middle ring's 160 plus this gap, 275.
    EXPECT_NEAR(scene.circle().circleGap, 115, 1e-3);
    EXPECT_NEAR(scene.circle().frame().width(), 275, 1e-3);
    EXPECT_NEAR(scene.circle().frame().width() - scene.circle().circleGap, 160, 1e-9);
    EXPECT_EQ(scene.circle().center(), centre);
    EXPECT_FLOAT_EQ(scene.pass->blurFilter->excludeCircleRadius(), float(275.0 / 2 / 300));
    // The sharp radius is half the middle ring, 160 / 2 = 80, so this slider widens only the band
    // outside it.
    EXPECT_FLOAT_EQ(scene.pass->blurFilter->excludeBlurSize(), float(80.0 / 300));
    EXPECT_TRUE(scene.displayUpdated());
    // Going back to 0 restores the opening values exactly: the gap is worked out from its base
    // each time and does not add up over slider moves.
    c.lensBlurSliderValueChanged(LensBlurControlType::size, 0);
    EXPECT_NEAR(scene.circle().circleGap, 40, 1e-9);
    EXPECT_NEAR(scene.circle().frame().width(), 200, 1e-9);

    // The blur radius still holds 35 from the first step; had the unknown type been taken for
    // blur, the value 1 would have made it 70.
    c.lensBlurSliderValueChanged(static_cast<LensBlurControlType>(7), 1);
    EXPECT_FLOAT_EQ(scene.pass->blurFilter->blurRadiusInPixels(), 35) << "another type changes nothing";
}

TEST_F(LensBlurFocus, GesturesAndSlidersThatAreNoNumbersChangeNothing) {
    Scene scene;
    // Frame and radius are taken before the bad values arrive, to compare with afterwards.
    const core::Rect2D frame = scene.circle().frame();
    const float radius = scene.pass->CircleRadius;
    scene.controller->lensBlurSliderValueChanged(LensBlurControlType::size, std::nan(""));
    scene.controller->lensBlurSliderValueChanged(LensBlurControlType::blur, std::nan(""));
    scene.controller->updateCircleViewUsingGap(std::nan(""));
    EXPECT_EQ(scene.circle().frame(), frame);
    EXPECT_EQ(scene.pass->blurFilter->blurRadiusInPixels(), 0);

    ui::test::Finger finger(*scene.window);
    finger.down({150, 200});
    finger.move({170, 200});
    // The valid move to 170 has already counted. The point with no number must neither move the
    // centre nor undo that step, and lifting the finger there must not either.
    finger.move({std::nan(""), 200});
    finger.up({std::nan(""), 200});
    EXPECT_EQ(scene.circle().center(), (core::Point2D{170, 200}));

    const double nan = std::nan("");
    scene.window->sendTouches({{1, ui::TouchPhase::began, {150, 190}}, {2, ui::TouchPhase::began, {150, 210}}}, 0);
    // The spread grows from 20 to 40, a valid change that takes effect before the bad one.
    scene.window->sendTouches({{1, ui::TouchPhase::moved, {150, 180}}, {2, ui::TouchPhase::moved, {150, 220}}}, 0);
    const double side = scene.circle().frame().width();
    // One coordinate that is no number makes the whole distance between the fingers no number, and
    // with it the scale. The side read just before must survive both this move and the lift.
    scene.window->sendTouches({{1, ui::TouchPhase::moved, {nan, 180}}, {2, ui::TouchPhase::moved, {150, 220}}}, 0);
    scene.window->sendTouches({{1, ui::TouchPhase::ended, {nan, 180}}, {2, ui::TouchPhase::ended, {150, 220}}}, 0);
    EXPECT_EQ(scene.circle().frame().width(), side);
    EXPECT_TRUE(std::isfinite(scene.pass->CircleRadius));
    // Without this check a pinch that was ignored altogether would pass the test as well.
    EXPECT_NE(scene.pass->CircleRadius, radius) << "the valid part of the pinch counted";
}

TEST_F(LensBlurFocus, APictureOfNoSizeGivesACircleOfNoSizeAndSoundRadii) {
    // Only the shown picture is empty; the parent keeps its size, so touches still have something
    // to land on.
    Scene scene({300, 400}, {0, 0});
    EXPECT_EQ(scene.controller->fxlaneDiagonalLength, 0);
    EXPECT_EQ(scene.circle().frame().size, (core::Size2D{0, 0}));
    // The radii are fractions of the display's width, here 0, and a plain division by it would
    // give no finite number. The pass must receive 0, also after the pinch and the slider below.
    EXPECT_EQ(scene.pass->CircleRadius, 0);
    EXPECT_EQ(scene.pass->ExcludeBlurRadius, 0);
    scene.pinch({150, 200}, 40, 80);
    scene.controller->lensBlurSliderValueChanged(LensBlurControlType::size, 0.5);
    EXPECT_EQ(scene.pass->CircleRadius, 0);
    // The pass filters the 60 × 80 photo, whose size doesn't depend on the display, so a result is
    // still expected.
    ASSERT_NE(scene.pass->getProcessedFxlane(), nullptr);
}

TEST_F(LensBlurFocus, AHiddenCircleTakesNoGesturesAndShowsAgainWhereItWas) {
    Scene scene;
    scene.controller->setCircleHidden(true);
    // Hiding takes the circle out of the view tree and also switches its gestures off, so the drag
    // below has no effect on the centre.
    EXPECT_EQ(scene.circle().superview(), nullptr);
    EXPECT_FALSE(scene.controller->panGesture->isEnabled());
    ui::test::Finger(*scene.window).drag({150, 200}, {200, 250});
    EXPECT_EQ(scene.circle().center(), (core::Point2D{150, 200}));

    scene.controller->setCircleHidden(false);
    // The circle must return to the same parent at its old place: the same drag now starts from
    // (150, 200) and moves it by (50, 50).
    EXPECT_EQ(scene.circle().superview(), scene.host->parent.get());
    ui::test::Finger(*scene.window).drag({150, 200}, {200, 250});
    EXPECT_EQ(scene.circle().center(), (core::Point2D{200, 250}));

    // The capture has to start before the reset, since the message is written while the controller
    // is being destroyed.
    core::ConsoleCapture console;
    // The message appears only if this was the last owner. Were the controller kept alive
    // elsewhere, for instance by a gesture that owns it, the check below would fail.
    scene.controller.reset();
    EXPECT_TRUE(console.contains("dealloc LensBlurViewController"));
    EXPECT_TRUE(scene.host->parent->gestureRecognizers().empty());
    // The two that remain are the picture and the display.
    EXPECT_EQ(scene.host->parent->subviews().size(), 2u) << "the circle went with its controller";
}

TEST_F(LensBlurFocus, ApplyingBakesTheFullResultAndHasTheCanvasDrawIt) {
    Scene scene;
    scene.controller->lensBlurSliderValueChanged(LensBlurControlType::brightness, 1);
    scene.controller->applyEffectsAfterControlChanged();
    EXPECT_EQ(scene.host->canvasDraws, 1);
    ASSERT_NE(scene.pass->filteredTexture(), nullptr);
    // The baked texture has the photo's width of 60, not the 300 points of the display.
    EXPECT_EQ(scene.pass->filteredTexture()->width(), 60);
    const auto edited = scene.controller->getEditedImage();
    ASSERT_NE(edited, nullptr);
    // The corner is about 49 pixels from the centre and the vignette reaches 1.8 circle radii, 1.8
    // · 20 = 36 pixels, so the corner gets the full change. That is 0.8 · 0.5 · 255 = 102 levels,
    // more than the 90 the channel starts with.
    EXPECT_LT(pixel(*edited->pixels(), 0, 0)[0], 90 - 50) << "the far corner is darkened";
    // The texture the canvas draws and the image handed out must agree in each pixel, so what is
    // saved is what is seen.
    EXPECT_EQ(filters::test::maxDifference(test::pixelsOf(scene.pass->filteredTexture()), *edited->pixels()), 0);
}

TEST_F(LensBlurFocus, ResetGoesBackToTheDefaultCircleWithoutBlurOrDarkening) {
    Scene scene;
    // Place, gap, blur and brightness are all moved off their defaults first, so that each check
    // after the reset has something to undo.
    ui::test::Finger(*scene.window).drag({150, 200}, {100, 120});
    scene.controller->lensBlurSliderValueChanged(LensBlurControlType::size, 0.6);
    scene.controller->lensBlurSliderValueChanged(LensBlurControlType::blur, 0.6);
    scene.controller->lensBlurSliderValueChanged(LensBlurControlType::brightness, 0.6);
    scene.controller->onResetButtonClicked();
    EXPECT_EQ(scene.circle().frame(), scene.controller->circleDefaultFrame);
    EXPECT_EQ(scene.circle().circleGap, 40);
    EXPECT_EQ(scene.pass->blurFilter->blurRadiusInPixels(), 0);
    EXPECT_EQ(scene.pass->vignetteFilter->outerBrightness(), 0);
    // The circle's frame alone would not show this: the centre has to be sent to the filters again
    // as well.
    EXPECT_EQ(scene.pass->blurFilter->excludeCirclePoint(), (core::Point2D{0.5, 0.5}));
}

TEST_F(LensBlurFocus, TheLiveViewShowsThePortraitSharpInTheCircleWhereverItIsMoved) {
    // The portrait (512 × 512) shown at 256 × 256 points.
    auto host = std::make_shared<Host>(core::Size2D{256, 256}, core::Size2D{256, 256});
    auto window = ui::test::makeWindow(320, 480);
    window->addSubview(host->parent);
    const auto& photo = test::portraitImage();
    auto pass = MetalShader::make<Lensblur_Metal>(photo->size());
    pass->generateFilteredTexture(photo);
    auto controller = std::make_shared<LensBlurViewController>();
    controller->addLensBlurControllerInView(host, pass);
    controller->setCircleHidden(false);
    controller->lensBlurSliderValueChanged(LensBlurControlType::blur, 0.7);
    controller->lensBlurSliderValueChanged(LensBlurControlType::size, 0.3);
    controller->lensBlurSliderValueChanged(LensBlurControlType::brightness, 0.5);
    // The face is about (115, 70) on screen: move the circle there and shrink it a little.
    ui::test::Finger(*window).drag({128, 128}, {115, 70});
    // The fingers stay about (200, 200), away from the circle, with spreads that keep them inside
    // the 256-point parent. From 100 to 80 the circle shrinks to four fifths.
    const auto fingers = [&](double spread, ui::TouchPhase phase) {
        window->sendTouches({{1, phase, {200, 200 - spread / 2}}, {2, phase, {200, 200 + spread / 2}}},
                            core::Clock::current().now());
    };
    fingers(100, ui::TouchPhase::began);
    fingers(90, ui::TouchPhase::moved);
    fingers(80, ui::TouchPhase::moved);
    fingers(80, ui::TouchPhase::ended);
    core::RunLoop::runUntilIdle();

    // The checks read the display's own contents rather than the composed screen, so the rings and
    // the dot drawn over it don't disturb them.
    const auto shown = host->display->layer().contents();
    ASSERT_NE(shown, nullptr);
    const auto screen = ui::Compositor::render(*host->parent, 2);
    ASSERT_TRUE(screen);
    (void)img::Image::make(*screen)->writePNG(test::outputPath("effects_lens_blur_live_view.png"));
    // At the circle's centre the preview shows the photo as it is; far off it is blurred.
    cv::Mat small;
    // The photo is reduced to the preview's size by averaging areas, so that the two can be
    // compared pixel by pixel.
    cv::resize(test::portraitBitmap().mat(), small, shown->pixels()->mat().size(), 0, 0, cv::INTER_AREA);
    const img::Bitmap original(small);
    // The centre comes as fractions of the display, about (115/256, 70/256), and is multiplied by
    // the preview's size to find its pixel.
    const core::Point2D at = controller->convertCenter();
    const int x = int(at.x * small.cols), y = int(at.y * small.rows);
    // Two levels are allowed because the preview and this reference are made smaller separately.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(pixel(*shown->pixels(), x, y)[k], pixel(original, x, y)[k], 2);
    EXPECT_GT(filters::test::meanDifference(*shown->pixels(), original), 5);
}

TEST(JQCircleView, DrawsBothRingsAndTheDotWhenSelectedAndOnlyAFaintDotOtherwise) {
    // A side of 120 with a gap of 40 leaves a middle ring 80 wide, hence 20 in from the edge on
    // each side.
    auto circle = JQCircleView::initWithOuterCircleInFrame({{0, 0}, {120, 120}}, 40);
    circle->color = ui::Color::white().withAlpha(0.6);
    const auto selected = ui::Compositor::render(*circle, 1);
    ASSERT_TRUE(selected);
    (void)img::Image::make(*selected)->writePNG(test::outputPath("effects_lens_blur_circle_selected.png"));
    // Outer ring 2.5 in from the edge, the middle ring 20 in (over two rows), the dot at the centre.
    const auto ring = [](const img::Bitmap& b, int row) { return pixel(b, 60, row)[3] + pixel(b, 60, row + 1)[3]; };
    EXPECT_GT(pixel(*selected, 60, 2)[3], 200);
    EXPECT_GT(ring(*selected, 19), 200);
    // The circle's colour has an alpha of 0.6, yet the selected dot is fully opaque white:
    // selection overrides the translucency.
    EXPECT_EQ(pixel(*selected, 60, 60), (cv::Vec4b{255, 255, 255, 255}));
    // Row 40 lies halfway between the middle ring at row 20 and the dot at row 60.
    EXPECT_LT(pixel(*selected, 60, 40)[3], 60) << "between the rings only a shadow";

    circle->setIsSelected(false);
    const auto plain = ui::Compositor::render(*circle, 1);
    EXPECT_LT(pixel(*plain, 60, 2)[3], 60);
    EXPECT_LT(ring(*plain, 19), 120);
    // The dot in its colour, white at 0.6, over its own shadow.
    EXPECT_NEAR(pixel(*plain, 60, 60)[0], 0.6 * 255, 3);
    EXPECT_LT(pixel(*plain, 60, 60)[3], 200);
}

TEST(JQCircleView, AGapChangeKeepsTheCentreAndAMiddleRingTooSmallFallsBackToTheDefaultGap) {
    auto circle = JQCircleView::initWithOuterCircleInFrame({{100, 100}, {100, 100}}, 40);
    circle->setGapBetweenCircles(60);
    // The middle ring keeps its 100 − 40 = 60, so the side becomes 60 + 60 = 120 and the origin
    // moves back by 10 to hold the centre at (150, 150).
    EXPECT_EQ(circle->frame(), (core::Rect2D{{90, 90}, {120, 120}}));
    EXPECT_EQ(circle->circleGap, 60);
    // The question is asked for a proposed outer size with the present gap of 60: 81 leaves a
    // middle ring of 21, while 80 leaves 20, which already counts as no wider than the dot.
    EXPECT_FALSE(circle->isCenterAndMidCircleWidthSameForOuterRectSize({81, 81}));
    EXPECT_TRUE(circle->isCenterAndMidCircleWidthSameForOuterRectSize({80, 80}));
    auto small = JQCircleView::initWithOuterCircleInFrame({{0, 0}, {50, 50}}, 40);
    small->setGapBetweenCircles(45);
    // The side is still worked out with the requested gap, 50 − 40 + 45 = 55; only the stored gap
    // falls back.
    EXPECT_EQ(small->frame().width(), 55);
    EXPECT_EQ(small->circleGap, 40) << "55 − 45 leaves the middle ring 10 points wide";
}

}  // namespace
}  // namespace pellix
