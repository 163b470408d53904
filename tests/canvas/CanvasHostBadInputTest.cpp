// Bad input to the canvas host: zooms to the limits and beyond, values that are not numbers,
// requests before a picture is loaded or of a picture without pixels, and a host released while
// its tools and bursts still run.
#include <cmath>
#include <limits>

#include "foundation/GPUTuneCreator.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "tests/canvas/CanvasHostTestSupport.hpp"

using namespace pellix;
using core::Point2D;
using core::Rect2D;
using test::HostOnScreen;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every request of the editor, with arguments as the editor gives them.
void everyRequest(GLCanvasContainerView& host) {
    // Tune and picture are real ones, so a request that does nothing does so for want of a loaded
    // picture, not of an argument.
    const TunePtr tune = Tune::createTune(1, 0, 1);
    const auto picture = test::portraitImage();
    host.resetFaceState();
    host.hasMultipleFaces();
    host.faceRectsInSuperview();
    host.zoomToCurrentFace();
    host.selectFace(0, true);
    host.setEraseMode(true);
    host.activateColorBrush();
    host.activateReshape();
    host.activateRefine();
    host.shouldActivateAccessoriesViewController();
    host.createAccessoryView(picture);
    host.activateAccessoriesSize();
    host.activateAccessoriesReshape();
    host.addAccessories();
    host.deleteAccessories();
    host.shouldAutoScrollAccessories();
    host.activateAccessoriesErase();
    host.activateAccessoriesRestore();
    host.activateFaceBlend(FaceBlendFeature::jaw, tune);
    host.activateLipBlend(LipBlendFeature::size, tune);
    host.activateNoseBlend(NoseBlendFeature::lift, tune);
    host.activateEyesBlend(EyesBlendFeature::height, tune);
    host.undo();
    host.redo();
    host.resetReshape();
    host.setSliderValue(0.5f);
    host.hasChanges();
    host.canvasUndoManager();
    // Even a picture with pixels handed over here must not count as loading one: the caller
    // expects hasPicture() to be false once the whole list has run.
    host.updateImage(picture, std::string("step"));
    host.currentImage();
    host.showProgressViews();
    host.animateProgressViews();
    // Each tool is opened, adjusted and closed in turn, so the later calls also meet a host whose
    // opening request came to nothing.
    host.activateLensBlur(tune);
    host.lensBlurSliderValueChanged(0.5f, Tool::Blur);
    host.deactivateLensBlur(true);
    host.applyLookupFilter(picture, tune);
    host.activateAdjust(GPUTuneCreator::CreateTunes()[0]);
    host.updateAdjust(GPUTuneCreator::CreateTunes()[1]);
    host.deactivateAdjust(true);
    host.activateLightFX(picture, tune);
    host.setLightFXOpacity(0.5f);
    host.deactivateLightFX(true);
    host.removeLightFXController();
    host.attachAccessories();
    host.detachAccessories();
    host.commitChanges(true);
    host.discardChanges();
    host.showCompareImage();
    host.hideCompareImage();
    host.fitToScreen(true, [] {});
}

}  // namespace

// The zoom the picture opens with is the lower limit and serves as the yardstick: after every bad
// value below, zoom, insets and brush must be finite or unchanged.
TEST(CanvasHostBadInput, ZoomsBeyondTheLimitsStopThereAndValuesThatAreNotNumbersChangeNothing) {
    HostOnScreen s(test::portraitImage());
    const double fit = s.scroll().minimumZoomScale();
    struct Case {
        const char* name;
        double asked, shown;
    };
    // The cases run on one host in this order. 1000 stops at the maximum of 6, and the next case
    // has to come back down from there to the fit. An infinite zoom also ends at the fit rather
    // than at 6.
    const Case cases[] = {
        {"far beyond the maximum", 1000, 6}, {"below the minimum", fit / 10, fit}, {"zero", 0, fit},
        {"negative", -3, fit},               {"a NaN", kNaN, fit},                  {"infinite", HUGE_VAL, fit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.scroll().setZoomScale(c.asked);
        EXPECT_DOUBLE_EQ(s.scroll().zoomScale(), c.shown);
        const ui::EdgeInsets insets = s.scroll().contentInset();
        // The insets are checked along with the zoom, because a NaN could settle there while the
        // zoom itself looks right.
        EXPECT_TRUE(std::isfinite(insets.top) && std::isfinite(insets.left));
    }
    // The first rectangle has no usable origin, and the second has no size, so no zoom would make
    // it fill the view. Both must leave the zoom at the fit.
    s.scroll().zoomToRect({{kNaN, 0}, {10, 10}}, true);
    s.scroll().zoomToRect({{10, 10}, {0, 0}}, true);
    EXPECT_DOUBLE_EQ(s.scroll().zoomScale(), fit);

    // A pinch whose fingers are not numbers leaves the zoom and the brush as they were.
    const float brush = s.canvas().brushShader()->kBrushSize;
    test::TwoFingers fingers(*s.window);
    fingers.down({195, 350}, 60);
    // First the position is not a number, then the second argument, and the fingers lift with that
    // NaN still in place, so the end of the gesture meets it too.
    fingers.move({kNaN, 350}, 90);
    fingers.move({195, 350}, kNaN);
    fingers.up({195, 350}, kNaN);
    s.settle();
    EXPECT_DOUBLE_EQ(s.scroll().zoomScale(), fit);
    EXPECT_EQ(s.canvas().brushShader()->kBrushSize, brush);

    // Faces that are not there, and slider values that are not numbers.
    s.host->selectFace(-1);
    s.host->selectFace(99);
    s.host->activateLensBlur(Tune::createTune(1, 0, 1));
    // The pass is fetched while the tool is open, because deactivating it may release the pass.
    const auto pass = s.canvas().lensblurBlend();
    s.host->lensBlurSliderValueChanged(std::nanf(""), Tool::Blur);
    // The NaN must not reach the filter: its radius stays at 0.
    EXPECT_EQ(pass->blurFilter->blurRadiusInPixels(), 0);
    s.host->deactivateLensBlur();
    s.host->activateLightFX(test::portraitImage(), Tune::createTune(1, 0, 1));
    s.host->setLightFXOpacity(std::nanf(""));
    // This has to be read before deactivateLightFX(), which drops the controller. The overlay
    // keeps full opacity instead of taking the NaN.
    EXPECT_EQ(s.host->lightFxController->lightFXView.lock()->alpha(), 1);
    s.host->setSliderValue(std::nanf(""));
    s.host->deactivateLightFX();
    s.settle();
    EXPECT_DOUBLE_EQ(s.scroll().zoomScale(), fit);
}

// The host is made unready in two ways, and the full list of requests is then run on it.
// Afterwards it must hold no picture, tool, controller, filter view or burst.
TEST(CanvasHostBadInput, RequestsBeforeThePictureIsLoadedOrForAPictureWithoutPixelsDoNothing) {
    struct Case {
        const char* name;
        img::ImagePtr picture;
        bool laidOut;
    };
    const Case cases[] = {
        {"before the first layout", test::portraitImage(), false},
        {"a picture without pixels", img::Image::make(img::Bitmap(0, 0)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clock and recorder are declared before window and host, so they are destroyed after them
        // and stay in force while those are torn down.
        core::ScopedManualClock clock;
        test::ScopedRecordingAccessories recording;
        auto window = ui::test::makeWindow(390, 844);
        auto host = GLCanvasContainerView::loadFromNib({{0, 0}, {390, 844}});
        host->setEditingImage(c.picture, nullptr, true);
        host->setScrollViewFrame({{0, 0}, {390, 700}});
        // In the first case the host never enters a window and so gets no layout pass. In the
        // second it is laid out, which leaves the empty picture as the one thing holding it back.
        if (c.laidOut) {
            window->addSubview(host);
            window->layoutIfNeeded();
        }
        everyRequest(*host);
        // Two seconds give the progress bursts time to finish, so the list of animated views must
        // be empty by the last check.
        core::RunLoop::runFor(2);
        EXPECT_FALSE(host->canvas().hasPicture());
        EXPECT_FALSE(host->canvas().hasActiveTool());
        EXPECT_EQ(host->lensblurController, nullptr);
        EXPECT_EQ(host->filterView(), nullptr);
        EXPECT_TRUE(host->animateViewList.empty()) << "the bursts played and left";
    }
}

// The test keeps the two tool controllers alive beyond their host, then uses them, posts the
// canvas notifications and lets time run. None of it may reach the released host.
TEST(CanvasHostBadInput, AReleasedHostLeavesItsToolsAndBurstsHarmless) {
    core::ScopedManualClock clock;
    // A weak pointer watches the host without keeping it alive; the two shared pointers hold on to
    // the controllers.
    std::weak_ptr<GLCanvasContainerView> gone;
    std::shared_ptr<LensBlurViewController> lensBlur;
    std::shared_ptr<LightFXViewController> lightFX;
    {
        HostOnScreen s(test::portraitImage());
        s.host->activateLensBlur(Tune::createTune(1, 0, 1));
        lensBlur = s.host->lensblurController;
        s.host->activateLightFX(test::portraitImage(), Tune::createTune(1, 0, 1));
        lightFX = s.host->lightFxController;
        s.host->showProgressViews();
        s.host->animateProgressViews();
        gone = s.host;
        // The window's own hold on the host ends here. The last one, in the HostOnScreen, goes at
        // the end of the block.
        s.host->removeFromSuperview();
    }
    EXPECT_TRUE(gone.expired()) << "nothing the host made keeps it alive";
    ASSERT_NE(lensBlur, nullptr);
    ASSERT_NE(lightFX, nullptr);
    lensBlur->applyEffectsAfterControlChanged();
    lensBlur->lensBlurSliderValueChanged(LensBlurControlType::blur, 0.5);
    lightFX->setOpacity(0.5f);
    // The controller still has an object to ask, and once the canvas host is gone that object must
    // answer null.
    EXPECT_EQ(lightFX->host->parentView(), nullptr);
    EXPECT_EQ(lightFX->host->editedImage(), nullptr);
    auto& center = core::NotificationCenter::defaultCenter();
    // These are posted after the release, so an observer left registered with a dangling host
    // would be called here.
    for (const char* name : {MetalCanvasView::MetalCanvasViewTouchStarted, MetalCanvasView::MetalCanvasViewTouchEnded,
                             MetalCanvasView::MetalCanvasViewImageRendered})
        center.post(name);
    // Delayed work from the bursts and controllers falls due now, with the host already gone.
    core::RunLoop::runFor(2);
}
