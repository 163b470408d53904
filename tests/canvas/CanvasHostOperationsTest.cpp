// The editor's requests to the canvas host: each reaches the canvas, the accessories layer or the
// tool controller it is for; the composed ones (commit, lens blur, adjust, light effect, faces).
#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>

#include "canvas/ScriptedLooks.hpp"
#include "foundation/GPUTuneCreator.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "render/ViewRendering.hpp"
#include "tests/canvas/CanvasHostTestSupport.hpp"
#include "tests/canvas/FacePhotos.hpp"

using namespace pellix;
using core::Point2D;
using core::Rect2D;
using test::HostOnScreen;

namespace {

img::ImagePtr lookup() { return test::bundledImage("content/server/Filters/03.B&W/lookup02.png"); }

TunePtr fullTune() { return Tune::createTune(1, 0, 1); }

// An effect of the light-effect catalogue, by its number from 1.
img::ImagePtr lightEffect(int number) {
    // The number is padded to two digits, so 1 gives overlay01 and 26 gives overlay26. Such a path
    // takes 48 characters and fits in the 64.
    char name[64];
    std::snprintf(name, sizeof name, "content/server/lightFX/All/overlay%02d/content.png", number);
    return test::bundledImage(name);
}

// The fine detail of a picture: the spread of its grey less the grey blurred by a pixel.
double fineDetail(const cv::Mat& bgra) {
    cv::Mat grey, blurred;
    cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
    // The subtraction below gives negative values as well, which 8-bit pixels would clamp to 0, so
    // the grey becomes floating point first.
    grey.convertTo(grey, CV_32F);
    // With a kernel size of 0 by 0 OpenCV works the size out from the sigma, here 1 pixel.
    cv::GaussianBlur(grey, blurred, {0, 0}, 1);
    cv::Scalar mean, spread;
    cv::meanStdDev(grey - blurred, mean, spread);
    // Grey has a single channel, so the first element is the whole answer. A flat picture gives 0,
    // and light added evenly, without clipping, leaves the value as it was.
    return spread[0];
}

// A picture of one colour, the portrait's size.
img::ImagePtr plain(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    img::Bitmap pixels(512, 512);
    // The channels are blue, green, red and alpha, and 255 makes the picture opaque.
    pixels.mat().setTo(cv::Scalar(blue, green, red, 255));
    return img::Image::make(std::move(pixels));
}

}  // namespace

// A table of requests, each run on a host of its own: the setup puts the host in a state where the
// request has something to change, then the request is made, and a predicate looks for its effect
// where it should land.
TEST(CanvasHostOperations, EachRequestReachesItsTarget) {
    struct Row {
        const char* name;
        std::function<void(HostOnScreen&)> before;  // what the editor did first, if anything
        std::function<void(HostOnScreen&)> request;
        std::function<bool(HostOnScreen&)> reached;
    };
    const auto nothing = [](HostOnScreen&) {};
    const auto called = [](const char* name) {
        return [name](HostOnScreen& s) { return s.accessories().called(name); };
    };
    const auto reshape = [](HostOnScreen& s) { s.host->activateReshape(); };
    // Starting the filter gives the canvas one step to undo, redo or discard. The loop is run so
    // that the filter has settled before the request.
    const auto filter = [](HostOnScreen& s) {
        s.host->applyLookupFilter(lookup(), fullTune());
        core::RunLoop::runUntilIdle();
    };
    // Rows for plain queries have an empty request, since the predicate itself makes the call and
    // compares the answer with the canvas. Rows for closing or updating a tool open it in their
    // setup.
    const Row rows[] = {
        {"resetFaceState", [](HostOnScreen& s) { s.canvas().currentFaceIndex = 1; },
         [](HostOnScreen& s) { s.host->resetFaceState(); },
         [](HostOnScreen& s) { return s.canvas().currentFaceIndex == 0; }},
        {"hasMultipleFaces", nothing, nothing,
         [](HostOnScreen& s) { return s.host->hasMultipleFaces() == (s.canvas().faceCount() > 1); }},
        {"faceRectsInSuperview", nothing, nothing,
         [](HostOnScreen& s) { return int(s.host->faceRectsInSuperview().size()) == s.canvas().faceCount(); }},
        {"setEraseMode", nothing, [](HostOnScreen& s) { s.host->setEraseMode(); },
         [](HostOnScreen& s) { return s.canvas().drawingMode() == BrushingModeErasing; }},
        {"activateColorBrush", reshape, [](HostOnScreen& s) { s.host->activateColorBrush(); },
         [](HostOnScreen& s) { return s.canvas().currentBlend == s.canvas().colorBlend(); }},
        {"activateReshape", nothing, reshape,
         [](HostOnScreen& s) { return s.canvas().currentBlend == s.canvas().reshapeBlend(); }},
        {"activateRefine", nothing, [](HostOnScreen& s) { s.host->activateRefine(); },
         [](HostOnScreen& s) { return s.canvas().currentBlend == s.canvas().refineBlend(); }},
        {"shouldActivateAccessoriesViewController", nothing,
         [](HostOnScreen& s) {
             // The two answers differ, so they are checked as the calls are made; the predicate
             // could only see that a call was recorded.
             EXPECT_TRUE(s.host->shouldActivateAccessoriesViewController());
             EXPECT_FALSE(s.host->shouldActivateAccessoriesViewController()) << "only the first time";
         },
         called("shouldActivateAccessoriesViewController")},
        {"createAccessoryView", nothing, [](HostOnScreen& s) { s.host->createAccessoryView(test::portraitImage()); },
         called("createAccessoryView")},
        {"activateAccessoriesSize", nothing, [](HostOnScreen& s) { s.host->activateAccessoriesSize(); },
         called("activateAccessoriesSize")},
        {"activateAccessoriesReshape", nothing, [](HostOnScreen& s) { s.host->activateAccessoriesReshape(); },
         called("activateAccessoriesReshape")},
        {"addAccessories", nothing, [](HostOnScreen& s) { s.host->addAccessories(); }, called("addAccessories")},
        {"deleteAccessories", nothing, [](HostOnScreen& s) { s.host->deleteAccessories(); }, called("deleteAccessories")},
        {"shouldAutoScrollAccessories", nothing, [](HostOnScreen& s) { EXPECT_TRUE(s.host->shouldAutoScrollAccessories()); },
         called("shouldAutoScrollAccessories")},
        {"activateAccessoriesErase", nothing, [](HostOnScreen& s) { s.host->activateAccessoriesErase(); },
         called("activateAccessoriesErase")},
        {"activateAccessoriesRestore", nothing, [](HostOnScreen& s) { s.host->activateAccessoriesRestore(); },
         called("activateAccessoriesRestore")},
        {"undo", filter, [](HostOnScreen& s) { s.host->undo(); },
         [](HostOnScreen& s) { return !s.canvas().pbUndoManager()->canUndo() && s.canvas().pbUndoManager()->canRedo(); }},
        {"redo", [&](HostOnScreen& s) { filter(s), s.host->undo(); }, [](HostOnScreen& s) { s.host->redo(); },
         [](HostOnScreen& s) { return s.canvas().pbUndoManager()->canUndo(); }},
        {"discardChanges", filter, [](HostOnScreen& s) { s.host->discardChanges(); },
         [](HostOnScreen& s) { return s.accessories().called("discardChanges") && !s.canvas().hasActiveTool(); }},
        {"resetReshape", [](HostOnScreen& s) { s.host->activateReshape(), s.finger.drag(s.onScreen({200, 200}), s.onScreen({260, 230})); },
         [](HostOnScreen& s) { s.host->resetReshape(); },
         [](HostOnScreen& s) {
             // The setup drags a finger across the picture, so there is a reshape to reset.
             // Resetting leaves the tool open and still counts as a change, unlike discarding.
             return s.canvas().hasChanges() && s.canvas().currentBlend == s.canvas().reshapeBlend();
         }},
        {"setSliderValue", filter, [](HostOnScreen& s) { s.host->setSliderValue(0.25f); },
         [](HostOnScreen& s) {
             // One value goes to two places, the accessories layer and the brush. 0.25 is exact in
             // both float and double, so plain equality works here, while the 0.3 of the opacity
             // row needs a tolerance.
             return s.accessories().slider == 0.25 && s.canvas().brushShader()->getBrushDrawnTextureIntensity() == 0.25f;
         }},
        {"hasChanges", filter, nothing, [](HostOnScreen& s) { return s.host->hasChanges() && s.canvas().hasChanges(); }},
        {"canvasUndoManager", nothing, nothing,
         [](HostOnScreen& s) { return &s.host->canvasUndoManager() == &s.canvas().canvasUndoManager(); }},
        {"updateImage", nothing, [](HostOnScreen& s) { s.host->updateImage(plain(10, 200, 30), std::string("a step")); },
         [](HostOnScreen& s) { return s.edited() == test::bytesOf(*plain(10, 200, 30)->pixels()); }},
        {"currentImage", nothing, nothing,
         [](HostOnScreen& s) { return test::bytesOf(*s.host->currentImage()->pixels()) == s.edited(); }},
        {"showProgressViews", nothing, [](HostOnScreen& s) { s.host->showProgressViews(); },
         [](HostOnScreen& s) { return !s.host->animateViewList.empty(); }},
        {"animateProgressViews", [](HostOnScreen& s) { s.host->showProgressViews(); },
         [](HostOnScreen& s) { s.host->animateProgressViews(), s.settle(1.1); },
         [](HostOnScreen& s) { return s.host->animateViewList.empty(); }},
        {"activateLensBlur", nothing, [](HostOnScreen& s) { s.host->activateLensBlur(fullTune()); },
         [](HostOnScreen& s) {
             // Opening the tool takes three things together: the controller, the canvas's lens
             // blur pass as the current one, and the filter view.
             return s.host->lensblurController && s.canvas().currentBlend == s.canvas().lensblurBlend() && s.host->filterView();
         }},
        {"deactivateLensBlur", [](HostOnScreen& s) { s.host->activateLensBlur(fullTune()); },
         [](HostOnScreen& s) { s.host->deactivateLensBlur(); },
         [](HostOnScreen& s) { return !s.host->lensblurController && !s.host->filterView(); }},
        {"applyLookupFilter", nothing, filter,
         [](HostOnScreen& s) { return s.canvas().currentBlend == s.canvas().lookupBlend(); }},
        {"activateAdjust", nothing, [](HostOnScreen& s) { s.host->activateAdjust(GPUTuneCreator::CreateTunes()[0]); },
         [](HostOnScreen& s) { return s.host->hsbcBlend() == s.canvas().currentBlend && s.host->filterView(); }},
        {"deactivateAdjust", [](HostOnScreen& s) { s.host->activateAdjust(GPUTuneCreator::CreateTunes()[0]); },
         [](HostOnScreen& s) { s.host->deactivateAdjust(); },
         [](HostOnScreen& s) { return !s.host->hsbcBlend() && !s.host->filterView(); }},
        {"updateAdjust", [](HostOnScreen& s) { s.host->activateAdjust(GPUTuneCreator::CreateTunes()[0]); },
         [](HostOnScreen& s) { s.host->updateAdjust(GPUTuneCreator::CreateTunes()[2]); },
         [](HostOnScreen& s) { return s.host->hsbcBlend()->selectedTune->tuneID == 2; }},
        {"activateLightFX", nothing, [](HostOnScreen& s) { s.host->activateLightFX(test::portraitImage(), fullTune()); },
         [](HostOnScreen& s) { return s.host->lightFxController && s.host->lightFXBlend() == s.canvas().currentBlend; }},
        {"removeLightFXController", [](HostOnScreen& s) { s.host->activateLightFX(test::portraitImage(), fullTune()); },
         [](HostOnScreen& s) { s.host->removeLightFXController(); },
         [](HostOnScreen& s) { return !s.host->lightFxController && s.host->subviews().size() == 1; }},
        {"deactivateLightFX", [](HostOnScreen& s) { s.host->activateLightFX(test::portraitImage(), fullTune()); },
         [](HostOnScreen& s) { s.host->deactivateLightFX(); }, [](HostOnScreen& s) { return !s.host->lightFxController; }},
        {"setLightFXOpacity", [](HostOnScreen& s) { s.host->activateLightFX(test::portraitImage(), fullTune()); },
         [](HostOnScreen& s) { s.host->setLightFXOpacity(0.3f); },
         [](HostOnScreen& s) { return std::abs(s.host->lightFxController->lightFXView.lock()->alpha() - 0.3) < 1e-6; }},
        {"attachAccessories", nothing, [](HostOnScreen& s) { s.host->attachAccessories(); },
         [](HostOnScreen& s) {
             // Attached, the accessories container is the last subview and so lies in front of the
             // canvas, and the scroll view is given a reference to it.
             return s.scroll().accessoriesContainerView.lock() == s.host->accessoriesContainerView() &&
                    s.host->subViewsContainerView->subviews().back() == s.host->accessoriesContainerView();
         }},
        {"detachAccessories",
         [](HostOnScreen& s) { s.host->attachAccessories(), s.scroll().pinchGestureRecognizer()->setEnabled(false); },
         [](HostOnScreen& s) { s.host->detachAccessories(); },
         [](HostOnScreen& s) {
             // Detached, the container goes to the very back and the scroll view forgets it. The
             // setup switched the pinch recogniser off, so finding it enabled shows that detaching
             // turns it on again.
             return s.scroll().accessoriesContainerView.expired() &&
                    s.host->subViewsContainerView->subviews().front() == s.host->accessoriesContainerView() &&
                    s.scroll().pinchGestureRecognizer()->isEnabled();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh host for each row keeps one request's tool, steps or zoom from satisfying the
        // next row's predicate.
        HostOnScreen s(test::portraitImage());
        row.before(s);
        // Calls recorded while the host opened or during the setup are dropped, so that a match
        // can only come from the request itself.
        s.accessories().calls.clear();
        row.request(s);
        EXPECT_TRUE(row.reached(s));
    }
}

// The first half checks where the faces lie and that choosing one brings it into view. The second
// half checks that each group of face features opens the pass that belongs to it.
TEST(CanvasHostOperations, FaceToolsZoomToTheirFaceAndTheFaceFeaturesReachTheirPasses) {
    const auto photo = [] {
        auto loaded = img::Image::load(test::dataPath("faces/2008_001009.jpg"));
        return loaded ? *loaded : nullptr;
    }();
    ASSERT_NE(photo, nullptr);
    // The faces are analysed before the host is made, so that it finds both of them as it opens
    // the photo.
    test::analyseFaces(photo);
    HostOnScreen s(photo);
    ASSERT_EQ(s.canvas().faceCount(), 2);
    EXPECT_TRUE(s.host->hasMultipleFaces());
    EXPECT_TRUE(s.host->resetFaceState());

    // The face boxes where the editor's face chooser places its markers.
    auto screenView = std::make_shared<ui::View>(Rect2D{{0, 0}, {390, 844}});
    // The host is moved from the window into a view between the two, which gives it a superview
    // whose coordinates the face boxes can be expressed in.
    s.host->removeFromSuperview();
    screenView->addSubview(s.host);
    s.window->addSubview(screenView);
    s.window->layoutIfNeeded();  // a layout pass fits the picture again
    const auto rects = s.host->faceRectsInSuperview();
    ASSERT_EQ(rects.size(), 2u);
    for (int face = 0; face < 2; ++face) {
        // The expected box is worked out separately: the canvas's own face rectangle, converted
        // from the metal view to the new superview.
        const Rect2D expected = s.host->metalView->convertRectTo(s.canvas().faceRect(face), screenView.get());
        EXPECT_EQ(rects[face], expected);
    }

    // The scroll view's bounds are the part of the content now visible. Their middle is converted
    // to the coordinates of the container that zooms, so that it can be compared with a face's
    // zoom rectangle.
    const auto visibleMiddle = [&] {
        const Rect2D shown = s.scroll().bounds();
        return s.host->subViewsContainerView->convertPointFrom({shown.midX(), shown.midY()}, s.host->scrollView.get());
    };
    // Face 1 comes first because a host starts on face 0, so choosing 0 straight away could pass
    // without any change. Ending on 0 also sets the current face for the zoom further down.
    for (int face : {1, 0}) {
        SCOPED_TRACE(face);
        s.host->selectFace(face);
        // The zoom is animated, so its full duration has to pass before the position is read.
        s.settle(CanvasContainerView::fitAnimationDuration);
        EXPECT_EQ(s.canvas().currentFaceIndex, face);
        const Rect2D zoomRect = s.canvas().zoomRectForFace(face);
        // An empty rectangle contains no point, so this stops with a clear failure before the
        // check of the middle.
        ASSERT_FALSE(zoomRect.isEmpty());
        const Point2D middle = visibleMiddle();
        EXPECT_TRUE(zoomRect.contains(middle)) << "the face in view";
        EXPECT_GT(s.scroll().zoomScale(), s.scroll().minimumZoomScale());
    }
    // Going back to the whole picture first, without animation, means that the next call has to do
    // the zooming itself.
    s.host->fitToScreen(false);
    s.host->zoomToCurrentFace();
    EXPECT_TRUE(s.canvas().zoomRectForFace(0).contains(visibleMiddle()));

    const TunePtr tune = Tune::createTuneForFace1(0, -1, 1, 0, -100, 100);
    struct Feature {
        const char* name;
        std::function<void()> activate;
        // The passes are fetched when the table is built, before any feature is activated, so each
        // activation has to make that same object current and not a new one.
        std::shared_ptr<BaseBlend_Metal> pass;
    };
    const Feature features[] = {
        {"smile", [&] { s.host->activateFaceBlend(FaceBlendFeature::smile, tune); }, s.canvas().faceBlend()},
        {"lip width", [&] { s.host->activateLipBlend(LipBlendFeature::width, tune); }, s.canvas().lipBlend()},
        {"nose tip", [&] { s.host->activateNoseBlend(NoseBlendFeature::tip, tune); }, s.canvas().noseBlend()},
        {"eye distance", [&] { s.host->activateEyesBlend(EyesBlendFeature::distance, tune); }, s.canvas().eyesBlend()},
    };
    for (const Feature& f : features) {
        SCOPED_TRACE(f.name);
        f.activate();
        EXPECT_EQ(s.canvas().currentBlend, f.pass);
    }
}

// The makeup tools go through the host: the lip and eyelash tools zoom to the current face first,
// the hair tool does not (hair reaches beyond the face's box); the mask editor's masks go both
// ways; a changed colour setting draws the colour again.
TEST(CanvasHostOperations, TheMakeupToolsZoomAsTheirRowsSayAndTheirMasksAndRefreshesReachTheCanvas) {
    const auto& photo = test::portraitImage();
    // The analysis comes before any host is made, and with masks, because the lip, eyelash and
    // hair tools work on them.
    test::analyseWithMasks(photo);
    struct Row {
        const char* name;
        std::function<void(HostOnScreen&)> request;
        // The pass is looked up through a function, since each row runs on a new host with passes
        // of its own.
        std::function<std::shared_ptr<BaseBlend_Metal>(HostOnScreen&)> pass;
        bool zooms;
    };
    const Row rows[] = {
        {"activateLipRecolor", [](HostOnScreen& s) { s.host->activateLipRecolor(nullptr); },
         [](HostOnScreen& s) { return s.canvas().lipRecolorBlend(); }, true},
        {"activateEyelash", [](HostOnScreen& s) { s.host->activateEyelash(nullptr); },
         [](HostOnScreen& s) { return s.canvas().eyelashBlend(); }, true},
        {"activateHairRecolor", [](HostOnScreen& s) { s.host->activateHairRecolor(nullptr); },
         [](HostOnScreen& s) { return s.canvas().hairRecolorBlend(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HostOnScreen s(photo);
        row.request(s);
        s.settle(CanvasContainerView::fitAnimationDuration);
        EXPECT_EQ(s.canvas().currentBlend, row.pass(s));
        // Comparing the result with the row checks both directions: the lip and eyelash tools must
        // zoom in, the hair tool must not. The margin of 1% keeps a rounding difference in the
        // fitted zoom from counting as a zoom.
        EXPECT_EQ(s.scroll().zoomScale() > s.scroll().minimumZoomScale() * 1.01, row.zooms);
        if (row.zooms) {
            const Rect2D shown = s.scroll().bounds();
            const Point2D middle =
                s.host->subViewsContainerView->convertPointFrom({shown.midX(), shown.midY()}, s.host->scrollView.get());
            EXPECT_TRUE(s.canvas().zoomRectForFace(0, true).contains(middle)) << "the face in view";
        }
    }

    HostOnScreen s(photo);
    s.host->activateLipRecolor(scriptedLipColour());
    const auto masks = s.host->recolorMasks();
    ASSERT_TRUE(masks.picture && masks.first && masks.second);
    // Read through the host, the mask must have the same bytes as the canvas's own.
    EXPECT_EQ(test::bytesOf(*masks.first->pixels()), test::bytesOf(*s.canvas().recolorMasks().first->pixels()));
    const auto coloured = s.screen();
    img::Bitmap none(512, 512);
    // The replacement masks are black and opaque, at the portrait's 512 by 512.
    none.mat().setTo(cv::Scalar(0, 0, 0, 255));
    s.host->setRecolorMasks(img::Image::make(none), img::Image::make(none));
    s.settle();
    // The way back is checked twice: the mask's bytes have arrived in the pass's texture, and the
    // next line checks that the picture was drawn again with them.
    EXPECT_EQ(test::bytesOf(s.canvas().lipRecolorBlend()->lowerLipMaskTexture), test::bytesOf(none));
    EXPECT_NE(s.screen(), coloured) << "the colour drawn through the new masks";

    // A colour's setting changed: the refreshes draw it again, whatever value they are handed.
    for (const bool hairOnly : {true, false}) {
        SCOPED_TRACE(hairOnly ? "refreshHairRecolor" : "refreshRecolor");
        HostOnScreen h(photo);
        // The test keeps hold of the colour it hands to the host, so that it can change a setting
        // on the same object later.
        const auto hair = scriptedHairColour("#C0392B");
        h.host->activateHairRecolor(hair);
        h.settle();
        const auto before = h.screen();
        // The change is made on the shared tune behind the host's back. Nothing tells the canvas
        // about it until one of the refreshes is called.
        hair->opacityTune->sliderValue = 20;
        hairOnly ? h.host->refreshHairRecolor(0.9f) : h.host->refreshRecolor(0.9f);
        h.settle();
        EXPECT_NE(h.screen(), before);
    }
}

// While the picture zooms the eyelash handles keep their size on the screen, and so do the areas
// that take their touches.
TEST(CanvasHostOperations, EyelashHandlesFollowTheZoom) {
    const auto& photo = test::portraitImage();
    test::analyseWithMasks(photo);
    HostOnScreen s(photo);
    s.host->activateEyelash(nullptr);
    s.settle(CanvasContainerView::fitAnimationDuration);
    s.canvas().toggleEyelashEditing();
    // With no handles the loop below would check nothing and pass, so there must be some.
    ASSERT_FALSE(s.canvas().subviews().empty());
    for (const double zoom : {2.0, 4.0}) {
        s.scroll().setZoomScale(zoom);
        s.settle();
        // A handle's frame is measured in the canvas's own points, which the zoom then magnifies.
        // To stay 10 points wide on the screen it has to be 5 wide at zoom 2 and 2.5 at zoom 4.
        for (const auto& handle : s.canvas().subviews())
            EXPECT_NEAR(handle->frame().width() * s.scroll().zoomScale(), 10, 1e-6) << "at zoom " << zoom;
    }
}

// Committing has two sources for the kept picture: the flattened accessories if their tool is
// open, otherwise the frame the current tool shows. The flag decides separately whether the
// applied and compare pictures move along.
TEST(CanvasHostOperations, CommittingFlattensTheAccessoriesBeforeTheToolIsApplied) {
    struct Case {
        const char* name;
        bool accessoriesOpen, updateApplied;
    };
    const Case cases[] = {
        {"the accessories tool", true, true},
        {"another tool", false, true},
        {"another tool, the applied picture kept", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostOnScreen s(test::portraitImage());
        // The pointer itself is kept, so that the last case can check that the compare picture was
        // not even replaced by an equal one.
        const auto appliedBefore = s.host->compareImageRef;
        const auto flattened = plain(200, 40, 90);
        // The flattened picture is set in all the cases. Its colour would show up in the kept
        // picture if the host flattened accessories while another tool was open.
        s.accessories().flattened = flattened;
        if (c.accessoriesOpen) s.host->attachAccessories();
        else s.host->applyLookupFilter(lookup(), fullTune());
        core::RunLoop::runUntilIdle();
        // This is read before the commit, which closes the tool; for a canvas tool the kept
        // picture must equal this very frame.
        const auto shown = s.screen();
        s.host->commitChanges(c.updateApplied);
        // A snapshot is taken exactly when the accessories tool is open, whereas the accessories
        // layer is told to discard its changes in each case.
        EXPECT_EQ(s.accessories().called("snapshot"), c.accessoriesOpen);
        EXPECT_TRUE(s.accessories().called("discardChanges"));
        EXPECT_EQ(s.edited(), c.accessoriesOpen ? test::bytesOf(*flattened->pixels()) : shown);
        EXPECT_FALSE(s.canvas().hasActiveTool());
        if (c.updateApplied) {
            ASSERT_NE(s.host->compareImageRef, nullptr);
            EXPECT_EQ(test::bytesOf(*s.host->compareImageRef->pixels()), s.edited());
            EXPECT_EQ(test::bytesOf(*s.host->appliedImage()->pixels()), s.edited());
        } else {
            EXPECT_EQ(s.host->compareImageRef, appliedBefore);
        }
        // The result picture follows the kept picture in every case, the one that leaves the
        // applied picture alone included.
        EXPECT_EQ(test::bytesOf(*s.host->resultImage()->pixels()), s.edited());
    }
}

// The tool is followed from opening to closing on one host, once applied and once left out. In the
// applied round the blur is first drawn into the canvas by deactivateLensBlur(true) and only then
// kept by commitChanges().
TEST(CanvasHostOperations, TheLensBlurOpensOverTheCanvasTakesItsSlidersAndIsAppliedOrLeftOut) {
    HostOnScreen s(test::portraitImage());
    s.host->lensBlurSliderValueChanged(1, Tool::Blur);  // before the tool: nothing to reach
    s.host->deactivateLensBlur(true);
    const auto before = s.edited();

    s.host->activateLensBlur(fullTune());
    ASSERT_NE(s.host->lensblurController, nullptr);
    const auto pass = s.canvas().lensblurBlend();
    const auto& layers = s.host->subViewsContainerView->subviews();
    ASSERT_GE(layers.size(), 3u);
    // Subviews are listed from back to front, so the index is a position in depth: the live blur
    // covers the canvas but stays below whatever is added after it.
    EXPECT_EQ(layers[2], s.host->filterView()) << "directly above the canvas";
    EXPECT_FALSE(s.host->filterView()->isHidden());
    // The filter view takes no touches itself, so they go on to the views that handle the focus
    // circle and the zoom.
    EXPECT_FALSE(s.host->filterView()->isUserInteractionEnabled());
    EXPECT_NE(s.host->lensblurController->circleView->superview(), nullptr) << "the focus circle shows";
    // The filter view makes its frames at its size on screen, not at the picture's.
    const Rect2D onScreen = s.host->filterView()->convertRectTo(s.host->filterView()->bounds(), nullptr);
    const double scale = ui::Screen::main().scale();
    // Points on the screen times the screen's scale give pixels: a view 390 points wide at scale
    // 2, for example, makes frames 780 pixels wide.
    EXPECT_EQ(s.host->filterView()->sizeInPixels(), (core::Size2D{onScreen.width() * scale, onScreen.height() * scale}));
    const Point2D centre = s.host->convertCenterToGPUCoordinate(s.host->circleCenter());
    // In these coordinates the picture runs from 0 to 1 both ways, so a circle that opens in the
    // middle lies at 0.5, 0.5.
    EXPECT_NEAR(centre.x, 0.5, 1e-9);
    EXPECT_NEAR(centre.y, 0.5, 1e-9);

    struct Slider {
        Tool type;
        std::function<bool()> moved;
    };
    // The circle's gap has no fixed value to test against, so its starting value is kept and the
    // slider has to move it away from that.
    const double gap = s.host->lensblurController->circleView->circleGap;
    const Slider sliders[] = {
        {Tool::Blur, [&] { return pass->blurFilter->blurRadiusInPixels() > 0; }},
        {Tool::Tranx, [&] { return s.host->lensblurController->circleView->circleGap != gap; }},
        {Tool::Vignette, [&] { return pass->vignetteFilter->outerBrightness() < 0; }},
    };
    for (const Slider& slider : sliders) {
        SCOPED_TRACE(int(slider.type));
        // The check before the slide matters as much as the one after: it shows that the earlier
        // sliders did not already move this one's value, for instance that blurring left the
        // vignette alone.
        EXPECT_FALSE(slider.moved());
        auto& center = core::NotificationCenter::defaultCenter();
        // The begin and end notifications stand round the change as they do when a finger moves
        // the slider.
        center.post(kMenuBarSliderDidBeginSliding);
        s.host->lensBlurSliderValueChanged(0.8f, slider.type);
        center.post(kMenuBarSliderDidEndSliding);
        core::RunLoop::runUntilIdle();
        EXPECT_TRUE(slider.moved());
    }

    // Passing true draws the blur into the canvas before the controller and its view are taken
    // away, so the screen still shows it afterwards.
    s.host->deactivateLensBlur(true);
    EXPECT_EQ(s.host->lensblurController, nullptr);
    EXPECT_EQ(s.host->filterView(), nullptr);
    EXPECT_NE(s.screen(), before) << "the blur drawn into the canvas";
    // The commit needs an open change to keep, so the test stops here if closing the tool lost it.
    ASSERT_TRUE(s.host->hasChanges());
    s.host->commitChanges();
    EXPECT_NE(s.edited(), before);

    // Opened and closed without applying: the picture stays.
    const auto applied = s.edited();
    s.host->activateLensBlur(fullTune());
    s.host->lensBlurSliderValueChanged(1, Tool::Blur);
    // Passing false takes the controls away without drawing the result, and the discard then drops
    // the canvas's tool. The slider was at its end, so a blur that leaked through would be seen.
    s.host->deactivateLensBlur(false);
    s.host->discardChanges();
    EXPECT_EQ(s.edited(), applied);
    EXPECT_EQ(s.screen(), applied);
}

// The first half follows an adjustment from the live view into the kept picture. The second takes
// the pass away while the tool is open, and closing must still clean up.
TEST(CanvasHostOperations, AdjustmentsShowLiveAndApplyOrCloseEvenWithoutTheirPass) {
    HostOnScreen s(test::portraitImage());
    const auto before = s.edited();
    const auto tunes = GPUTuneCreator::CreateTunes();
    s.host->activateAdjust(tunes[0]);
    const auto pass = s.host->hsbcBlend();
    ASSERT_NE(pass, nullptr);
    ASSERT_FALSE(pass->filterGroup->targets().empty());
    // The filter view is the last target of the chain, so that is where the adjusted frames go
    // while the tool is open.
    EXPECT_EQ(pass->filterGroup->targets().back().input, s.host->filterView()) << "the chain shows in the filter view";
    auto brightness = tunes[std::size_t(HSBCTuneID::Brightness)];
    brightness->value = 0.3f;
    // The host is given the tune with its value already set, and the slide that follows makes the
    // change to be applied.
    s.host->updateAdjust(brightness);
    test::slide(s.canvas(), 0.3);
    s.host->deactivateAdjust(true);
    // The live view is gone before the commit, so what is kept must come from the pass's result in
    // the canvas and not from that view.
    EXPECT_EQ(s.host->filterView(), nullptr);
    s.host->commitChanges();
    EXPECT_NE(s.edited(), before);

    // The pass released under the host (the tool dropped): closing still takes the view away.
    s.host->activateAdjust(tunes[0]);
    // The canvas drops its tools without the host being told, which leaves the host with a filter
    // view but no pass.
    s.canvas().deactivateTools();
    ASSERT_EQ(s.host->hsbcBlend(), nullptr);
    // Applying is asked for with nothing to apply, so the host must get past the missing pass and
    // still remove its view.
    s.host->deactivateAdjust(true);
    EXPECT_EQ(s.host->filterView(), nullptr);
}

// Opening an effect twice must replace the first overlay, not stack a second. A stacked one would
// leave an extra subview, and its light could be added twice.
TEST(CanvasHostOperations, OneLightEffectOverlayAtATimeAppliedAsPlaced) {
    HostOnScreen s(test::portraitImage());
    const auto overlay = plain(60, 180, 250);
    s.host->activateLightFX(overlay, fullTune());
    s.host->activateLightFX(overlay, fullTune());
    EXPECT_EQ(s.host->subviews().size(), 2u) << "the scroll view and one overlay";
    // Full opacity makes the expected sum exact: the overlay's own colour is added, with no
    // fraction to round.
    s.host->setLightFXOpacity(1);
    s.host->deactivateLightFX(true);
    EXPECT_EQ(s.host->lightFxController, nullptr);
    EXPECT_EQ(s.host->subviews().size(), 1u);
    s.host->commitChanges();
    cv::Mat lit;
    // cv::add stops at 255 in each channel, so blue 200 plus 60 gives 255, not 260. Alpha stays at
    // 255 in the same way. The canvas has to clip just like this for the bytes to match.
    cv::add(test::portraitImage()->uprightBitmap().mat(), cv::Scalar(60, 180, 250, 255), lit);
    EXPECT_EQ(s.edited(), test::bytesOf(img::Bitmap(lit))) << "the overlay's light added, over the whole picture";
}

// A light effect adds its light to the photo and leaves the photo's own detail as it was: the
// catalogue's first effect on the group photo, applied at nothing, at the slider's lowest (0.2)
// and at full. At nothing the saved picture is the photo; otherwise no pixel of it is darker than
// the photo's and the photo's fine detail stays. (The overlay was laid over the photo, which dimmed
// the photo under it by its coverage and flattened the whole picture, the slider's lowest too.)
TEST(CanvasHostOperations, ALightEffectAddsItsLightAndKeepsThePhotosDetail) {
    const auto photo = test::facePhoto("group-long-hair.jpg");
    ASSERT_TRUE(photo);
    const cv::Mat original = photo->uprightBitmap().mat();
    // The photo's own detail is the yardstick; each strength below must keep a given share of it.
    const double detail = fineDetail(original);
    struct Strength {
        float opacity;
        // This is the smallest share of the detail that may be left. It falls as the light grows,
        // because pixels pushed to 255 lose their differences: all of it at 0, 98% at 0.2 and 90%
        // at 1.
        double detailKept;
    };
    HostOnScreen s(photo);
    for (const Strength strength : {Strength{0, 1}, Strength{0.2f, 0.98}, Strength{1, 0.9}}) {
        SCOPED_TRACE(strength.opacity);
        // One host serves the three strengths, so the photo is put back first. Otherwise each
        // round would add its light to the last round's result.
        s.host->updateImage(photo, std::string("the photo again"));
        s.host->activateLightFX(lightEffect(1), fullTune());
        s.host->setLightFXOpacity(strength.opacity);
        s.host->deactivateLightFX(true);
        s.host->commitChanges();
        auto edited = s.edited();
        // The matrix only wraps the bytes without copying them, so the buffer has to stay alive
        // and unresized while it is used.
        const cv::Mat saved(original.rows, original.cols, CV_8UC4, edited.data());
        if (strength.opacity == 0) {
            EXPECT_EQ(edited, test::bytesOf(img::Bitmap(original))) << "the photo as it was";
        }
        if (strength.opacity == 0.2f) test::writePng(edited, saved.cols, saved.rows, "canvas_light_fx_lowest.png");
        cv::Mat darker;
        // cv::subtract stops at 0, so a pixel that became lighter leaves nothing: 100 less 130
        // gives 0, while 100 less 90 gives 10. Whatever is not zero was darkened.
        cv::subtract(original, saved, darker);
        // countNonZero takes one channel only, so the four are laid out as one, and a single
        // darkened channel is enough to fail.
        EXPECT_EQ(cv::countNonZero(darker.reshape(1)), 0) << "no pixel darker than the photo's";
        EXPECT_GE(fineDetail(saved), strength.detailKept * detail) << "the photo's detail";
    }
}

// A moved light effect lights the picture where its artwork lies and leaves the rest as it was,
// on the screen and in the saved picture: the catalogue's diagonal band on the close-up (a
// portrait-shaped photo) dragged 120 points right and down, and on the square portrait and a
// landscape crop of it left where it is first shown (covering the whole picture) and dragged about
// a quarter of the picture every way. (The artwork went on mirrored into the place it left: the
// band and its mirror copy made an X, a ">" or a "<".)
TEST(CanvasHostOperations, AMovedLightEffectLeavesThePlaceItLeftAsThePhotoWas) {
    const auto band = lightEffect(26);
    const cv::Mat portrait = test::portraitImage()->uprightBitmap().mat();
    const auto square = test::portraitImage();
    // The crop keeps rows 80 to 419 at full width, 512 by 340. It is cloned so that it has pixels
    // of its own instead of pointing into the portrait's.
    const auto landscape = img::Image::make(img::Bitmap(portrait(cv::Rect(0, 80, 512, 340)).clone()));
    struct Move {
        const char* name;
        img::ImagePtr photo;
        core::Point2D drag;  // on the screen, in points
    };
    // The square is dragged right, left, down and up, so each of its sides is uncovered in turn.
    // The undragged cases check that the artwork covers the whole picture to begin with.
    const Move moves[] = {{"close-up", test::facePhoto("closeup-hair.jpg"), {120, 120}},
                          {"square", square, {0, 0}},
                          {"square", square, {100, 0}},
                          {"square", square, {-100, 0}},
                          {"square", square, {0, 100}},
                          {"square", square, {0, -100}},
                          {"landscape", landscape, {0, 0}},
                          {"landscape", landscape, {100, 60}}};
    for (const Move& move : moves) {
        // Several cases share a name, so the drag is added to the trace to tell them apart.
        SCOPED_TRACE(std::string(move.name) + " moved " + std::to_string(move.drag.x) + ", " + std::to_string(move.drag.y));
        ASSERT_TRUE(move.photo);
        const cv::Mat original = move.photo->uprightBitmap().mat();
        HostOnScreen s(move.photo);
        s.host->activateLightFX(band, fullTune());
        s.host->setLightFXOpacity(1);
        const auto container = s.host->lightFxController->containerView.lock();
        ASSERT_TRUE(container);
        // With a null target the rectangle comes out in the window's coordinates, which both the
        // finger and the rendered window below use.
        const core::Rect2D shown = container->convertRectTo(container->bounds(), nullptr);
        // For the cases left in place no touch is sent at all, so that even a press and release
        // cannot disturb the overlay.
        if (move.drag.x != 0 || move.drag.y != 0) {
            const core::Point2D from{shown.midX(), shown.midY()};
            s.finger.drag(from, {from.x + move.drag.x, from.y + move.drag.y}, 6);
        }
        // Where the moved artwork does not reach, in the picture's pixels, a pixel short of its edge:
        // it fills the picture (aspect fill, centred), then moves with the finger.
        const core::Size2D picture = move.photo->size(), artwork = band->size();
        // The larger of the two ratios makes the artwork cover both sides. A 1000 by 1000 artwork
        // on a 512 by 340 picture, say, takes 0.512 rather than 0.34, becomes 512 by 512 and
        // stands 86 pixels out above and below.
        const double fill = std::max(picture.width / artwork.width, picture.height / artwork.height);
        // This converts the drag from screen points to picture pixels: with 512 pixels shown 390
        // points wide, 100 points come to about 131 pixels.
        const double perPoint = picture.width / shown.width();
        const core::Rect2D reach{{(picture.width - artwork.width * fill) / 2 + move.drag.x * perPoint,
                                  (picture.height - artwork.height * fill) / 2 + move.drag.y * perPoint},
                                 {artwork.width * fill, artwork.height * fill}};
        // The mask starts at 255 everywhere and is cleared where the artwork reaches, so what
        // remains marks the place it has left.
        cv::Mat left = cv::Mat(original.size(), CV_8U, cv::Scalar(255));
        // The cleared box is rounded outwards and widened by a pixel on each side, because the
        // artwork's edge may blend into the next pixel. It is then cut to the picture, since
        // OpenCV refuses a region that sticks out of the matrix.
        left(cv::Rect(cv::Point(int(std::floor(reach.minX())) - 1, int(std::floor(reach.minY())) - 1),
                      cv::Point(int(std::ceil(reach.maxX())) + 1, int(std::ceil(reach.maxY())) + 1)) &
             cv::Rect(cv::Point(), original.size()))
            .setTo(0);
        if (move.drag.x == 0 && move.drag.y == 0) {
            EXPECT_EQ(cv::countNonZero(left), 0) << "the whole picture covered";
        }

        // On the screen: the place it left shows what it shows without the effect.
        const auto lit = renderedImage(*s.window);
        // The same window is drawn again with the effect at nothing, so the two frames differ by
        // the effect's light alone and not by the handles or the zoom.
        s.host->setLightFXOpacity(0);
        const auto unlit = renderedImage(*s.window);
        // Full opacity has to be back before the effect is applied below, or nothing would reach
        // the saved picture.
        s.host->setLightFXOpacity(1);
        ASSERT_TRUE(lit && unlit);
        cv::Mat onScreen;
        // The mask is brought from the picture's pixels to its size on the screen. Taking the
        // nearest pixel keeps it at 0 or 255, with no values in between.
        cv::resize(left, onScreen, {int(std::lround(shown.width())), int(std::lround(shown.height()))}, 0, 0,
                   cv::INTER_NEAREST);
        // Two rounds with the default 3 by 3 kernel draw the marked place back by two pixels from
        // the artwork's edge, where scaling to the screen smears some light across.
        cv::erode(onScreen, onScreen, cv::Mat(), {-1, -1}, 2);
        // The picture's place in the window is used directly as a place in the rendered frame, one
        // pixel to a point, and is cut to that frame so that both matrices can be indexed with it.
        const cv::Rect place = cv::Rect(int(std::lround(shown.minX())), int(std::lround(shown.minY())), onScreen.cols,
                                        onScreen.rows) & cv::Rect(0, 0, lit->pixels()->width(), lit->pixels()->height());
        cv::Mat screenChange;
        cv::absdiff(lit->uprightBitmap().mat()(place), unlit->uprightBitmap().mat()(place), screenChange);
        // One grey channel is needed so that the difference can be combined bit by bit with the
        // one-channel mask.
        cv::cvtColor(screenChange, screenChange, cv::COLOR_BGRA2GRAY);
        EXPECT_EQ(cv::countNonZero(screenChange & onScreen(cv::Rect(0, 0, place.width, place.height))), 0)
            << "on the screen";
        // Without this the check before it would also pass for an effect that was not drawn at
        // all.
        EXPECT_GT(cv::countNonZero(screenChange), 0) << "the band shows on the screen";

        // In the saved picture: the place it left is the photo's, and the band lies only within reach.
        s.host->deactivateLightFX(true);
        s.host->commitChanges();
        auto edited = s.edited();
        const cv::Mat saved(original.rows, original.cols, CV_8UC4, edited.data());
        // The close-up is the one case dragged by 120, so this picks it alone and its two pictures
        // are written once.
        if (move.drag.x == 120) {
            test::writePng(edited, saved.cols, saved.rows, "canvas_light_fx_moved_closeup.png");
            (void)lit->writePNG(test::outputPath("canvas_light_fx_moved_closeup_screen.png"));
        }
        cv::Mat change;
        cv::absdiff(saved, original, change);
        cv::cvtColor(change, change, cv::COLOR_BGRA2GRAY);
        // The saved picture is held to the mask at its own resolution, without the extra two
        // pixels allowed on the screen.
        EXPECT_EQ(cv::countNonZero(change & left), 0) << "in the saved picture";
        // As on the screen, light has to have arrived somewhere, so an effect lost on the way to
        // the commit fails here.
        EXPECT_GT(cv::countNonZero(change), 0) << "the band is in the saved picture";
    }
}
