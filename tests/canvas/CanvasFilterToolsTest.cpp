// The filter-fed tools on the canvas: lookup filter, light effect and adjustments, each started,
// slid, applied and discarded on the real portrait, with their undo steps.
#include <opencv2/imgproc.hpp>

#include "foundation/GPUTuneCreator.hpp"
#include "platform/core/Bundle.hpp"
#include "tests/canvas/CanvasTestSupport.hpp"

using namespace pellix;
using test::CanvasOnScreen;

namespace {

}  // namespace

// Two pictures are compared at each stage: screen() is what the canvas shows, edited() is the
// picture it keeps. Starting, sliding and undoing move the first alone; applyChanges() brings the
// second up to it, and discardChanges() brings the screen back to it.
TEST(CanvasFilterTools, TheLookupFilterStartsSlidesUndoesAppliesAndDiscards) {
    CanvasOnScreen s(test::portraitImage());
    const auto lookup = test::bundledImage("content/server/Filters/03.B&W/lookup02.png");
    ASSERT_NE(lookup, nullptr);
    const auto before = s.edited();
    s.canvas->applyLookupFilter(lookup, Tune::createTune(1, 0, 1));
    core::RunLoop::runUntilIdle();
    const auto filtered = s.screen();
    EXPECT_NE(filtered, before);
    // Until applyChanges() the filter lives on the screen only, so the kept picture still has its
    // old bytes.
    EXPECT_EQ(s.edited(), before);
    test::slide(*s.canvas, 0.5);
    const auto half = s.screen();
    EXPECT_NE(half, filtered);

    // Undo and redo return the very pictures, the filter's own step included.
    s.canvas->undo();
    EXPECT_EQ(s.screen(), filtered);
    s.canvas->undo();
    EXPECT_EQ(s.screen(), before);
    // The start of the filter and the slide are one step each, so two undos empty the stack. A
    // start that recorded no step, or two of them, would fail here or one line earlier.
    EXPECT_FALSE(s.canvas->pbUndoManager()->canUndo());
    // The first redo brings back the filter at its starting strength, the second the slide, hence
    // two of them to reach the half-strength frame.
    s.canvas->redo();
    s.canvas->redo();
    EXPECT_EQ(s.screen(), half);

    s.canvas->applyChanges();
    EXPECT_EQ(s.edited(), half);
    test::writePng(half, 512, 512, "canvas_lookup_half.png");
    // The canvas gets its own applied picture back without a step name, so the second filter
    // starts from the half-strength picture, and that is what discarding has to return to.
    s.canvas->updateImage(s.canvas->currentImage(), std::nullopt);

    s.canvas->applyLookupFilter(test::bundledImage("content/server/Filters/01.Basic/lookup01.png"), Tune::createTune(1, 0, 1));
    test::slide(*s.canvas, 0.8);
    s.canvas->discardChanges();
    EXPECT_EQ(s.edited(), half);
    EXPECT_EQ(s.screen(), half);
}

// Unlike the test above, nothing here runs the loop between starting the filter and applying it,
// so the apply must not depend on a later turn of the loop.
TEST(CanvasFilterTools, AnApplyRightAfterTheFilterAppliesIt) {
    CanvasOnScreen s(test::portraitImage());
    const auto before = s.edited();
    s.canvas->applyLookupFilter(test::bundledImage("content/server/Filters/03.B&W/lookup02.png"), Tune::createTune(1, 0, 1));
    const auto filtered = s.screen();
    s.canvas->applyChanges();
    EXPECT_EQ(s.edited(), filtered);
    // Without this check the test would also pass if the filter did nothing, since screen and kept
    // picture would then agree anyway.
    EXPECT_NE(s.edited(), before);
}

TEST(CanvasFilterTools, TheLightEffectAppliesItsOverlayOnlyWhereTheLightIs) {
    CanvasOnScreen s(test::portraitImage());
    const auto before = s.edited();
    // Copying a cv::Mat shares its pixels, so the clone is needed: drawing the circle without it
    // would write into the shared portrait.
    cv::Mat lit = test::portraitBitmap().mat().clone();
    cv::circle(lit, {380, 120}, 60, cv::Scalar(200, 240, 255, 255), cv::FILLED);
    const auto overlay = img::Image::make(img::Bitmap(lit));
    const auto pass = s.canvas->applyLightFX(overlay, Tune::createTune(1, 0, 1));
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(s.canvas->currentBlend, pass);
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(s.screen(), before) << "the overlay lies over the canvas while the tool is open";
    // The host's apply: the overlay as placed becomes the pass's picture, then the canvas commits.
    pass->FxlaneBlend_Metal::generateFilteredTexture(overlay);
    s.canvas->renderCurrentBlend();
    s.canvas->applyChanges();
    // The overlay is the whole portrait with the circle drawn in, so the result has to equal it
    // byte for byte.
    EXPECT_EQ(s.edited(), test::bytesOf(img::Bitmap(lit)));
    // The box is the circle's own extent: centre 380, 120 with radius 60 gives 320 to 440 across
    // and 60 to 180 down, and 441 and 181 lie one past the end.
    const auto changed = test::difference(s.edited(), before, 512, {320, 60, 441, 181});
    // A disc of radius 60 covers about 11,300 pixels, so 5,000 asks for a little under half of
    // them. The next line then demands that not one changed pixel lies outside the box.
    EXPECT_GT(changed.total, 5000);
    EXPECT_EQ(changed.inside, changed.total);
    EXPECT_NE(s.canvas->lightFXBlend(), pass) << "applying released the pass; a new one comes next time";

    const auto applied = s.edited();
    // A second effect is opened on the applied picture and dropped without being given a picture
    // of its own, so neither the kept picture nor the screen may move.
    s.canvas->applyLightFX(overlay, Tune::createTune(1, 0, 1));
    s.canvas->discardChanges();
    EXPECT_EQ(s.edited(), applied);
    EXPECT_EQ(s.screen(), applied);
}

TEST(CanvasFilterTools, AdjustmentsApplyWhatTheirChainMadeAndDiscardLeavesThePicture) {
    CanvasOnScreen s(test::portraitImage());
    const auto before = s.edited();
    const auto adjustments = GPUTuneCreator::CreateTunes();
    const auto pass = s.canvas->makeAdjustPass(adjustments[0]);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(s.screen(), before) << "the pass starts as the picture";
    EXPECT_FALSE(s.canvas->hasChanges()) << "opening the tool is no step";
    pass->configFilters(nullptr);
    // The list is indexed by the tune's identifier, so this relies on CreateTunes() returning the
    // tunes in the order of HSBCTuneID.
    auto brightness = adjustments[static_cast<std::size_t>(HSBCTuneID::Brightness)];
    brightness->value = 0.2f;
    // The pass holds the same tune object as the test. The value is set on it first, and the slide
    // to the same 0.2 then makes the change that hasChanges() reports.
    pass->selectedTune = brightness;
    test::slide(*s.canvas, 0.2);
    EXPECT_TRUE(s.canvas->hasChanges());
    // The host's apply: the chain's output becomes the pass's picture, then the canvas commits.
    pass->processFxlane();
    s.canvas->renderCurrentBlend();
    s.canvas->applyChanges();
    const test::Pixels edited(s.canvas->currentModifiedTexture);
    const auto& original = test::portraitBitmap();
    int brighter = 0;
    // One pixel in 16 is sampled both ways, which gives 32 by 32 samples. Index 1 is green, at
    // four bytes a pixel, and each comparison adds 0 or 1.
    for (int y = 0; y < 512; y += 16)
        for (int x = 0; x < 512; x += 16) brighter += edited.at(x, y)[1] > original.row(y)[x * 4 + 1];
    // Of 1,024 samples more than 921 must be brighter (9,216 / 10 in whole numbers). The remainder
    // leaves room for pixels already at 255, which cannot rise.
    EXPECT_GT(brighter, 32 * 32 * 9 / 10) << "brighter nearly everywhere";

    const auto applied = s.edited();
    s.canvas->makeAdjustPass(adjustments[0]);
    s.canvas->discardChanges();
    EXPECT_EQ(s.edited(), applied);
    EXPECT_EQ(s.screen(), applied);
}

// A null tune means there is no tool to open: the two calls that return a pass return null, and
// the canvas is left with no active tool, no step and the same frame.
TEST(CanvasFilterTools, AToolChangeWithoutItsTuneChangesNothing) {
    CanvasOnScreen s(test::portraitImage());
    const auto before = s.screen();
    s.canvas->applyLookupFilter(test::bundledImage("content/server/Filters/03.B&W/lookup02.png"), nullptr);
    EXPECT_EQ(s.canvas->applyLightFX(test::portraitImage(), nullptr), nullptr);
    EXPECT_EQ(s.canvas->makeAdjustPass(nullptr), nullptr);
    core::RunLoop::runUntilIdle();
    EXPECT_FALSE(s.canvas->hasActiveTool());
    EXPECT_FALSE(s.canvas->hasChanges());
    EXPECT_EQ(s.screen(), before);
}

// The pass is driven directly, without the focus control: circle, slider and point are set by
// hand, then the result is drawn and committed. A second pass is drawn as well but discarded.
TEST(CanvasFilterTools, TheLensBlurBlursOutsideItsCircleWhenAppliedAndDiscardLeavesThePicture) {
    CanvasOnScreen s(test::portraitImage());
    const auto before = s.edited();
    EXPECT_EQ(s.canvas->makeLensBlurPass(nullptr), nullptr);
    const auto pass = s.canvas->makeLensBlurPass(Tune::createTune(1, 0, 1));
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(s.canvas->currentBlend, pass);
    EXPECT_EQ(s.screen(), before) << "the pass starts as the picture";
    EXPECT_FALSE(s.canvas->hasChanges()) << "opening the tool is no step";

    // What the focus control does: a circle in the middle, the blur slider at its end, then the
    // host's apply draws the full-size result through the pass.
    pass->configFilters(nullptr);
    pass->setCircleRedius(0.2, 0.15);
    auto& center = core::NotificationCenter::defaultCenter();
    // The begin and end notifications bracket the change as a real slide would, and after them the
    // canvas has to report a change.
    center.post(kMenuBarSliderDidBeginSliding);
    pass->updateBlurRedius(1);
    pass->updateFilterOnPoint(true, {0.5, 0.5});
    center.post(kMenuBarSliderDidEndSliding);
    core::RunLoop::runUntilIdle();
    EXPECT_TRUE(s.canvas->hasChanges());
    pass->processFxlane();
    s.canvas->renderCurrentBlend();
    // The frame is read before the apply, so the next check shows that applying keeps exactly what
    // was on the screen.
    const auto blurred = s.screen();
    s.canvas->applyChanges();
    EXPECT_EQ(s.edited(), blurred);
    test::writePng(blurred, 512, 512, "canvas_lens_blur.png");
    // The sharp middle (0.15 of the width around the centre) keeps its pixels; the corners blur.
    const auto sharp = test::difference(s.edited(), before, 512, {226, 226, 286, 286}, 1);
    // The circle's 0.15 of 512 is about 77 pixels. The box reaches 30 pixels each way from the
    // middle, so its corners are about 42 away and well within the sharp part.
    EXPECT_EQ(sharp.inside, 0);
    // The 80 by 80 corner box holds 6,400 pixels, and more than 3,200 of them must have changed.
    // Its nearest corner is about 250 pixels from the centre, far outside the circle.
    EXPECT_GT(test::difference(s.edited(), before, 512, {0, 0, 80, 80}, 2).inside, 80 * 80 / 2);
    EXPECT_NE(s.canvas->lensblurBlend(), pass) << "applying released the pass";

    const auto applied = s.edited();
    const auto next = s.canvas->makeLensBlurPass(Tune::createTune(1, 0, 1));
    next->configFilters(nullptr);
    next->updateBlurRedius(1);
    next->updateFilterOnPoint(true, {0.2, 0.2});
    next->processFxlane();
    s.canvas->renderCurrentBlend();
    // The second blur must really be on the screen first, or the checks after the discard would
    // prove nothing.
    ASSERT_NE(s.screen(), applied);
    s.canvas->discardChanges();
    EXPECT_EQ(s.edited(), applied);
    EXPECT_EQ(s.screen(), applied);
}

TEST(CanvasFilterTools, SlidAndBrushedLookupStepsUndoAndRedoToTheirVeryPictures) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->applyLookupFilter(test::bundledImage("content/server/Filters/03.B&W/lookup02.png"), Tune::createTune(1, 0, 1));
    // The starting strength differs from the 0.5 and 0.2 slid to below, so the slides have
    // something to change.
    s.canvas->brushShader()->setBrushDrawnTextureIntensity(0.8f);
    core::RunLoop::runUntilIdle();
    // The filter draws no stroke: its brushed steps keep the picture, its slid steps change it
    // everywhere, so that steps alternately share every tile and none.
    std::vector<test::Bytes> shown{s.screen()};
    const std::vector<std::function<void()>> steps{
        [&] { test::slide(*s.canvas, 0.5); },
        [&] { s.stroke({40, 40}, {140, 90}); },
        [&] { test::slide(*s.canvas, 0.2); },
        [&] { s.stroke({400, 380}, {470, 470}); },
        [&] { s.stroke({60, 100}, {300, 120}); },
    };
    // After the loop shown[0] is the filter as started and shown[n] the frame after step n, six
    // frames for five steps.
    for (const auto& step : steps) {
        step();
        shown.push_back(s.screen());
    }
    // Only the slid steps, 1 and 3, are required to differ; the strokes in between keep the
    // picture.
    ASSERT_NE(shown[1], shown[0]);
    ASSERT_NE(shown[3], shown[1]);
    // Undone and redone in every order back and forth, each frame is the step's own.
    std::size_t at = shown.size() - 1;
    // From step 5 the walk goes 4, 5, 4, 3, 2, 3, 2, 1, 0, 1, 2, 3, 4, 3, 4, 5. It touches both
    // ends but never passes them, and it ends on the last step.
    for (const int move : {-1, +1, -1, -1, -1, +1, -1, -1, -1, +1, +1, +1, +1, -1, +1, +1}) {
        if (move < 0) s.canvas->undo();
        else s.canvas->redo();
        // The index is unsigned, so adding -1 wraps round and comes out one lower. That holds
        // because the moves never go below step 0.
        at += move;
        core::RunLoop::runUntilIdle();
        ASSERT_EQ(s.screen(), shown[at]) << "at step " << at;
    }
    // What an undo shows is what applying keeps.
    s.canvas->undo();
    s.canvas->undo();
    s.canvas->applyChanges();
    // Two undos from step 5 leave step 3, which is shown[6 - 3].
    EXPECT_EQ(s.edited(), shown[shown.size() - 3]);
}

// The applied picture becomes the floor of the next filter's undo steps: two undos must stop at
// the first filter's result, not at the portrait it was made from.
TEST(CanvasFilterTools, UndoingTwiceAfterASwitchOfFiltersGoesBackToTheAppliedPicture) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->applyLookupFilter(test::bundledImage("content/server/Filters/04.Vintage/lookup03.png"), Tune::createTune(1, 0, 1));
    s.stroke({40, 40}, {140, 90});
    s.canvas->applyChanges();
    s.canvas->updateImage(s.canvas->currentImage(), std::nullopt);  // as the editor does after applying
    const auto applied = s.edited();
    s.canvas->applyLookupFilter(test::bundledImage("content/server/Filters/03.B&W/lookup02.png"), Tune::createTune(1, 0, 1));
    core::RunLoop::runUntilIdle();
    const auto filtered = s.screen();
    test::slide(*s.canvas, 0.3);
    const auto slid = s.screen();
    ASSERT_NE(slid, filtered);
    s.canvas->undo();
    EXPECT_EQ(s.screen(), filtered);
    s.canvas->undo();
    EXPECT_EQ(s.screen(), applied) << "the filter's own step goes back to the picture it was started on";
    s.canvas->redo();
    s.canvas->redo();
    // Both steps must still be there after going all the way back, the start of the second filter
    // and its slide.
    EXPECT_EQ(s.screen(), slid);
}
