// The editing screen turning menu events into canvas calls: the tool table (pass, tunes, touch
// routing), undo routing, the automatic retouch and its messages, masks on demand, done with
// changes that leave no stroke, and a whole session against the same steps run on the canvas.
#include <algorithm>
#include <future>
#include <numeric>

#include "content/LightFX.hpp"
#include "effects/EyelashBlend_Metal.hpp"
#include "effects/EyesBlend_Metal.hpp"
#include "effects/HairRecolorBlend_Metal.hpp"
#include "effects/LipRecolorBlend_Metal.hpp"
#include "effects/ReshapeBlend_Metal.hpp"
#include "panels/CataloguePanel.hpp"
#include "tests/app/EditorFixture.hpp"

using namespace pellix;
using test::EditorFixture;

namespace {

class EditorDispatch : public EditorFixture {};

template <class Pass>
bool currentPassIs(EditorFixture& f) {
    return dynamic_cast<Pass*>(f.canvas().currentBlend.get()) != nullptr;
}

struct ToolCase {
    FeatureIndex feature;
    Tool tool;
    float value, minimum, maximum;     // the first tune the screen gives
    std::optional<float> secondValue;  // the slider strip's tune
    ToolTouchRouting routing;
    std::function<bool(EditorFixture&)> canvasReady;  // what the tool opened on the canvas
};

const ToolCase kTools[] = {
    {FeatureIndex::Face, Tool::Reshape, 0.5f, 0, 1, {}, ToolTouchRouting::canvasStrokes, currentPassIs<ReshapeBlend_Metal>},
    {FeatureIndex::Glimora, Tool::Tavro_Eye, 0, -1, 1, {}, ToolTouchRouting::canvasStrokes, currentPassIs<EyesBlend_Metal>},
    {FeatureIndex::Adjust, Tool::LensBlur, 0, 0, 1, {}, ToolTouchRouting::noStrokes,
     [](EditorFixture& f) { return f.container().lensblurController && !f.canvas().isUserInteractionEnabled(); }},
    {FeatureIndex::Adjust, Tool::HSBC, 0, -0.5f, 0.5f, {}, ToolTouchRouting::noStrokes,
     [](EditorFixture& f) { return f.container().hsbcBlend() != nullptr; }},
    {FeatureIndex::Adjust, Tool::LightFX, 0.5f, 0, 1, {}, ToolTouchRouting::noStrokes,
     [](EditorFixture& f) { return !f.canvas().isUserInteractionEnabled(); }},
    {FeatureIndex::Makeup, Tool::Lip, 1, 0, 1, 0.7f, ToolTouchRouting::noStrokes, currentPassIs<LipRecolorBlend_Metal>},
    {FeatureIndex::Makeup, Tool::Hair, 0.7f, 0, 1, 0.2f, ToolTouchRouting::noStrokes, currentPassIs<HairRecolorBlend_Metal>},
    {FeatureIndex::Makeup, Tool::Eye, 0.5f, 0, 1, {}, ToolTouchRouting::noStrokes, currentPassIs<EyelashBlend_Metal>},
    {FeatureIndex::Face, Tool::Smooth, 0.5f, 0, 1, {}, ToolTouchRouting::canvasStrokes,
     [](EditorFixture& f) { return f.canvas().currentBlend == f.canvas().smoothBlend(); }},
    {FeatureIndex::Face, Tool::Heal, 0.5f, 0, 1, {}, ToolTouchRouting::canvasStrokes,
     [](EditorFixture& f) { return f.canvas().currentBlend == f.canvas().inpaintBlend(); }},
};

}  // namespace

TEST_F(EditorDispatch, EachToolOpensItsPassWithItsTunesAndTouchRouting) {
    openWithMasks(test::portraitImage());
    for (const auto& c : kTools) {
        SCOPED_TRACE(std::string(c.tool.rawValue()));
        openTool(c.feature, c.tool);
        waitForMasks();
        ASSERT_TRUE(menu().activeToolItem());
        const TuneList& tunes = menu().activeToolItem()->tunes;
        ASSERT_GE(tunes.size(), 1u);
        ASSERT_TRUE(tunes[0]);
        EXPECT_FLOAT_EQ(tunes[0]->defaultValue, c.value);
        EXPECT_FLOAT_EQ(tunes[0]->minValue, c.minimum);
        EXPECT_FLOAT_EQ(tunes[0]->maxValue, c.maximum);
        if (c.secondValue) {
            ASSERT_GE(tunes.size(), 2u);
            ASSERT_TRUE(tunes[1]);
            EXPECT_FLOAT_EQ(tunes[1]->defaultValue, *c.secondValue);
        }
        const bool strokes = c.routing == ToolTouchRouting::canvasStrokes;
        EXPECT_EQ(container().scrollView->shouldControlTouch, strokes);
        EXPECT_EQ(menu().btnUndo().isHidden(), !strokes);
        EXPECT_TRUE(c.canvasReady(*this));
        writeScreen(std::string("editor-tool-") + std::string(c.tool.rawValue()) + ".png");
        menu().btnCancel(nullptr);
        settle();
        EXPECT_TRUE(canvas().isUserInteractionEnabled()) << "cancel gives the canvas its touches back";
    }
}

TEST_F(EditorDispatch, UndoGoesToTheProjectWithoutAToolAndToTheStrokesWithOne) {
    openWithMasks(test::portraitImage());
    const auto original = test::pixelBytes(canvas().currentImage());
    openTool(FeatureIndex::Face, Tool::Reshape);
    stroke({0.45, 0.35}, {0.55, 0.35});
    ASSERT_TRUE(container().hasChanges());
    const auto reshaped = test::pixelBytes(canvas().modifiedImage());
    menu().btnUndoPressed(nullptr);  // the reshape tool is open: the stroke goes
    settle();
    EXPECT_FALSE(container().hasChanges());
    menu().btnRedoPressed(nullptr);
    settle();
    menu().btnDone(nullptr);
    settle();
    ASSERT_TRUE(screen->projectUndoManager().canUndo());
    EXPECT_NE(test::pixelBytes(container().compareImageRef), original);
    menu().btnUndoPressed(nullptr);  // no tool: the project step goes
    settle();
    EXPECT_EQ(test::pixelBytes(canvas().currentImage()), original);
    EXPECT_EQ(test::pixelBytes(container().compareImageRef), original);
    EXPECT_TRUE(screen->projectUndoManager().canRedo());
    (void)reshaped;
}

// A fresh project has nothing to undo or redo, and its buttons look it (their dimmed pictures) and
// do nothing; a step makes undo look and work enabled, and undoing it hands that to redo.
TEST_F(EditorDispatch, UndoAndRedoLookDisabledUntilThereIsSomethingToUndoOrRedo) {
    openWithMasks(test::portraitImage());
    const auto look = [&](const ui::View& button) {
        const img::Bitmap frame = host->renderFrame(1);
        const core::Rect2D r = button.convertRectTo(button.bounds(), nullptr);
        return frame.mat()(cv::Rect(static_cast<int>(r.minX()), static_cast<int>(r.minY()), static_cast<int>(r.width()),
                                    static_cast<int>(r.height())))
            .clone();
    };
    const auto same = [](const cv::Mat& a, const cv::Mat& b) { return cv::norm(a, b, cv::NORM_INF) == 0; };
    ui::Button& undo = menu().btnUndo();
    ui::Button& redo = menu().btnRedo();
    ASSERT_FALSE(undo.isHidden() || redo.isHidden());
    EXPECT_FALSE(undo.isEnabled());
    EXPECT_FALSE(redo.isEnabled());
    const cv::Mat undoDisabled = look(undo), redoDisabled = look(redo);
    const auto original = test::pixelBytes(canvas().currentImage());
    tap(undo);
    settle();
    EXPECT_EQ(test::pixelBytes(canvas().currentImage()), original);

    openTool(FeatureIndex::Face, Tool::Reshape);
    stroke({0.45, 0.35}, {0.55, 0.35});
    tap(menu().btnDone());
    settle();
    ASSERT_TRUE(screen->projectUndoManager().canUndo()) << "the reshape is a project step";
    EXPECT_TRUE(undo.isEnabled());
    EXPECT_FALSE(redo.isEnabled());
    EXPECT_FALSE(same(look(undo), undoDisabled)) << "undo still looks disabled";
    EXPECT_TRUE(same(look(redo), redoDisabled));

    tap(undo);
    settle();
    EXPECT_EQ(test::pixelBytes(canvas().currentImage()), original) << "the click undid the step";
    EXPECT_FALSE(undo.isEnabled());
    EXPECT_TRUE(redo.isEnabled());
    EXPECT_TRUE(same(look(undo), undoDisabled));
    EXPECT_FALSE(same(look(redo), redoDisabled)) << "redo still looks disabled";
    tap(redo);
    settle();
    EXPECT_NE(test::pixelBytes(canvas().currentImage()), original) << "the click redid the step";
    EXPECT_TRUE(undo.isEnabled());
    EXPECT_FALSE(redo.isEnabled());
}

TEST_F(EditorDispatch, RetouchTwiceAppliesThenRemovesWithTwoStepsAndTheProjectFlagFollowsUndo) {
    openWithMasks(test::portraitImage());
    const auto project = activeMakeupProject();
    ASSERT_TRUE(project);
    const auto original = test::pixelBytes(canvas().currentImage());
    tapItem(stripOf(FeatureIndex::Face), Tool::Retouch, false);
    EXPECT_TRUE(LoadingHud::sharedEXT()->isShown()) << "the first retouch of the screen says it is working";
    settle();
    ASSERT_TRUE(waitFor([&] { return project->hasRetouchApplied(); })) << "the skin mask is made off the main queue";
    const auto retouched = test::pixelBytes(container().compareImageRef);
    EXPECT_NE(retouched, original);
    EXPECT_EQ(menu().labelMessage().text(), "Retouch Applied");
    writeScreen("editor-retouch-applied.png");
    tapItem(stripOf(FeatureIndex::Face), Tool::Retouch);
    settle();
    EXPECT_FALSE(project->hasRetouchApplied());
    EXPECT_EQ(menu().labelMessage().text(), "Retouch Discarded");
    EXPECT_EQ(test::pixelBytes(canvas().currentImage()), original) << "the removal gives the picture back exactly";
    menu().btnUndoPressed(nullptr);
    settle();
    EXPECT_TRUE(project->hasRetouchApplied()) << "undoing the removal brings the retouch back";
    EXPECT_EQ(test::pixelBytes(canvas().currentImage()), retouched);
    menu().btnUndoPressed(nullptr);
    settle();
    EXPECT_FALSE(project->hasRetouchApplied());
    EXPECT_EQ(test::pixelBytes(canvas().currentImage()), original) << "undoing the retouch shows the picture before it";
    EXPECT_EQ(test::pixelBytes(container().compareImageRef), original);
    EXPECT_FALSE(screen->projectUndoManager().canUndo()) << "two toggles, two steps";
}

// Undo and redo put the retouch back as it was with the picture they show: the next tap on Retouch
// applies it again after an undo and removes it after a redo.
TEST_F(EditorDispatch, RetouchAfterUndoOrRedoTogglesFromThePictureShown) {
    openWithMasks(test::portraitImage());
    const auto project = activeMakeupProject();
    ASSERT_TRUE(project);
    const auto original = test::pixelBytes(canvas().currentImage());
    tapItem(stripOf(FeatureIndex::Face), Tool::Retouch);
    ASSERT_TRUE(waitFor([&] { return project->hasRetouchApplied(); }));
    settle();
    const auto retouched = test::pixelBytes(canvas().currentImage());
    ASSERT_NE(retouched, original);
    struct Case {
        const char* name;
        std::vector<ui::Button*> taps;  // undo and redo, in order
        const char* message;            // of the next retouch
        bool applied;
    };
    // Each case starts where the one before ended, the retouch applied.
    const Case cases[] = {
        {"undo", {&menu().btnUndo()}, "Retouch Applied", true},
        {"undo and redo", {&menu().btnUndo(), &menu().btnRedo()}, "Retouch Discarded", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (ui::Button* button : c.taps) {
            tap(*button);
            settle();
        }
        tapItem(stripOf(FeatureIndex::Face), Tool::Retouch);
        ASSERT_TRUE(waitFor([&] { return !canvas().isRetouchUnderWay(); }));
        settle();
        EXPECT_EQ(menu().labelMessage().text(), c.message);
        EXPECT_EQ(project->hasRetouchApplied(), c.applied);
        const auto shown = test::pixelBytes(canvas().currentImage());
        EXPECT_TRUE(shown == (c.applied ? retouched : original)) << "the picture of a retouch toggled from the one shown";
        test::writePng(shown, test::portraitBitmap().width(), test::portraitBitmap().height(),
                       std::string("editor_retouch_after_") + (c.applied ? "undo" : "redo") + ".png");
    }
}

TEST_F(EditorDispatch, AFailedRetouchSaysSoAndNeverThatItWasAlreadyApplied) {
    openWithMasks(test::portraitImage());
    // A retouch the project does not know of is on the canvas already: the canvas retouches no more.
    bool retouched = false;
    container().applyAutoRetouch([&](const img::ImagePtr& picture) { retouched = picture != nullptr; });
    ASSERT_TRUE(waitFor([&] { return retouched; }));
    openTool(FeatureIndex::Face, Tool::Retouch);
    settle();
    EXPECT_EQ(menu().labelMessage().text(), "Retouch Failed");
    EXPECT_FALSE(activeMakeupProject()->hasRetouchApplied());
    EXPECT_FALSE(screen->projectUndoManager().canUndo());
    EXPECT_FALSE(LoadingHud::sharedEXT()->isShown());
    EXPECT_FALSE(ui::Application::shared().isIgnoringInteractionEvents());
}

// Choosing a light effect on a portrait-shaped photo keeps the photo as the canvas frames it: the
// overlay lies exactly over the fitted picture, and under a transparent overlay the screen shows
// what it showed before the choice.
TEST_F(EditorDispatch, ALightEffectKeepsThePhotosFraming) {
    const auto photo = test::facePhoto("closeup-hair.jpg");
    ASSERT_TRUE(photo);
    ASSERT_GT(photo->size().height, photo->size().width);
    open(photo);
    openTool(FeatureIndex::Adjust, Tool::LightFX);
    const core::Rect2D picture = canvas().convertRectTo(canvas().bounds(), nullptr);
    const img::Bitmap before = host->renderFrame(1.0);
    const auto file = core::Bundle::path("content/server/lightFX/All/overlay09/content.png");
    ASSERT_TRUE(file);
    auto effect = std::make_shared<LightFX>();
    auto overlay = img::Image::load(*file);
    ASSERT_TRUE(overlay) << overlay.error();
    effect->overlayImage = *overlay;
    effect->tune = Tune::createTune(0.6f, 0.2f, 1);
    menu().didSelectItem(Tool::LightFX, PanelRecord::of(effect));
    settle();
    writeScreen("editor_light_fx_portrait_photo.png");
    ASSERT_TRUE(container().lightFxController);
    const auto layer = container().lightFxController->containerView.lock();
    ASSERT_TRUE(layer);
    const core::Rect2D shown = layer->convertRectTo(layer->bounds(), nullptr);
    EXPECT_NEAR(shown.minX(), picture.minX(), 1);
    EXPECT_NEAR(shown.minY(), picture.minY(), 1);
    EXPECT_NEAR(shown.width(), picture.width(), 1);
    EXPECT_NEAR(shown.height(), picture.height(), 1);
    container().setLightFXOpacity(0);
    settle();
    const img::Bitmap after = host->renderFrame(1.0);
    const cv::Rect inside = cv::Rect(int(picture.minX()) + 2, int(picture.minY()) + 2, int(picture.width()) - 4,
                                     int(picture.height()) - 4) &
                            cv::Rect(0, 0, after.width(), after.height());
    cv::Mat difference;
    cv::absdiff(before.mat()(inside), after.mat()(inside), difference);
    const cv::Scalar mean = cv::mean(difference);
    EXPECT_LT(mean[0] + mean[1] + mean[2], 3) << "the photo where it was";
}

// The focus circle's gestures and the blur controller change the picture without a stroke step.
TEST_F(EditorDispatch, LensBlurChangedOnlyThroughItsControllerStillGivesAProjectStep) {
    openWithMasks(test::portraitImage());
    const auto original = test::pixelBytes(canvas().currentImage());
    openTool(FeatureIndex::Adjust, Tool::LensBlur);
    ASSERT_TRUE(container().lensblurController);
    container().lensBlurSliderValueChanged(0.8f, Tool::Blur);
    settle();
    const auto& circle = container().lensblurController->circleView;
    ASSERT_TRUE(circle && circle->window());
    const auto centre = circle->convertPointTo({circle->bounds().midX(), circle->bounds().midY()}, nullptr);
    host->drag(centre, {centre.x - 60, centre.y + 40}, 8, 0.3);  // the focus circle moved
    settle();
    EXPECT_FALSE(container().hasChanges()) << "no stroke was made";
    menu().btnDone(nullptr);
    settle();
    writeScreen("editor-lens-blur-applied.png");
    ASSERT_TRUE(screen->projectUndoManager().canUndo());
    EXPECT_NE(test::pixelBytes(container().compareImageRef), original);
    menu().btnUndoPressed(nullptr);
    settle();
    EXPECT_EQ(test::pixelBytes(canvas().currentImage()), original);
}

// The lens blur at full strength with the transition at its default, the focus circle dragged so
// that the edge of its sharp middle crosses the face of the second woman from the left: the sharp
// middle keeps the photo, the blurred picture comes in from a fifth of its share at that edge,
// and the blur keeps the photo's brightness.
TEST_F(EditorDispatch, AFullLensBlurKeepsItsSharpMiddleAndThePhotosBrightness) {
    const auto photo = test::facePhoto("group-long-hair.jpg");
    ASSERT_TRUE(photo);
    openWithoutFaces(photo);
    const cv::Mat original = photo->uprightBitmap().mat();
    const cv::Point2d face(330, 190);  // the face's middle, in photo pixels
    openTool(FeatureIndex::Adjust, Tool::LensBlur);
    const auto& controller = container().lensblurController;
    ASSERT_TRUE(controller);
    const auto pass = controller->blur.lock();
    ASSERT_TRUE(pass);
    const double width = original.cols, height = original.rows, sharpRadius = pass->ExcludeBlurRadius * width;
    // The circle's centre moved to where its sharp middle ends on the face.
    const cv::Point2d centre = face + cv::Point2d(1, 1) * (sharpRadius / std::sqrt(2.0));
    const auto& circle = controller->circleView;
    ASSERT_TRUE(circle && circle->window());
    const auto inWindow = [&](cv::Point2d p) {
        return container().subViewsContainerView->convertPointTo({p.x, p.y}, nullptr);
    };
    const core::Point2D start = circle->convertPointTo({circle->bounds().midX(), circle->bounds().midY()}, nullptr);
    const core::Point2D from = inWindow({width / 2, height / 2}), to = inWindow(centre);
    host->drag(start, {start.x + to.x - from.x, start.y + to.y - from.y}, 8, 0.3);
    settle();
    tapItem(*menu().toolView(Tool::LensBlur)->toolBar(), Tool::Blur);
    slideTo(menu().bottomSlider().maximumValue());
    ASSERT_FLOAT_EQ(pass->blurFilter->blurRadiusInPixels(), 70);
    const core::Point2D focus = controller->convertCenter();
    const cv::Point2d at(focus.x * width, focus.y * height);
    ASSERT_NEAR(cv::norm(at - centre), 0, 3) << "the circle went where it was dragged";
    const double b = pass->ExcludeBlurRadius * width, r = pass->CircleRadius * width;
    tap(menu().btnDone());
    settle();
    const cv::Mat result = container().compareImageRef->uprightBitmap().mat();
    cv::Mat zoomed;
    const cv::Rect faceBox(240, 90, 180, 200);
    cv::resize(result(faceBox), zoomed, {}, 3, 3, cv::INTER_NEAREST);
    img::Image::make(img::Bitmap(zoomed))->writePNG(test::outputPath("editor-lens-blur-focus-edge.png"));

    // Grey change from the photo, by distance from the circle's centre: on the face just inside
    // the sharp middle, just outside it, and far outside the circle.
    cv::Mat greyBefore, greyAfter;
    cv::cvtColor(original, greyBefore, cv::COLOR_BGRA2GRAY);
    cv::cvtColor(result, greyAfter, cv::COLOR_BGRA2GRAY);
    struct Ring {
        double from, to;
        double change = 0, signedChange = 0;
        int pixels = 0;
    };
    Ring inside{b - 3, b - 0.5}, outside{b + 0.5, b + 3}, far{r + 10, 1e9};
    for (int y = 0; y < original.rows; ++y)
        for (int x = 0; x < original.cols; ++x) {
            const double d = cv::norm(cv::Point2d(x + 0.5, y + 0.5) - at);
            const int change = greyAfter.at<std::uint8_t>(y, x) - greyBefore.at<std::uint8_t>(y, x);
            for (Ring* ring : {&inside, &outside, &far})
                if (d >= ring->from && d < ring->to && (ring == &far || faceBox.contains({x, y}))) {
                    ring->change += std::abs(change);
                    ring->signedChange += change;
                    ++ring->pixels;
                }
        }
    ASSERT_GT(inside.pixels, 100);
    ASSERT_GT(outside.pixels, 100);
    EXPECT_EQ(inside.change, 0) << "the sharp middle keeps the photo";
    EXPECT_GT(outside.change / outside.pixels, 1.0) << "the blur comes in at the sharp middle's edge";
    EXPECT_LT(std::abs(far.signedChange / far.pixels), 1.5) << "the blur changes the photo's brightness";
}

TEST_F(EditorDispatch, CancelDropsTheUnappliedEditAndTheToolChosenAgainShowsTheKeptPicture) {
    openWithMasks(test::portraitImage());
    const auto shown = [&] { return test::pixelBytes(canvas().currentSnapshot()); };
    openTool(FeatureIndex::Face, Tool::Reshape);
    stroke({0.45, 0.35}, {0.55, 0.35});
    menu().btnDone(nullptr);
    settle();
    const auto kept = test::pixelBytes(canvas().currentImage());
    ASSERT_EQ(shown(), kept);
    for (const bool touched : {true, false}) {
        SCOPED_TRACE(touched ? "a stroke cancelled" : "the tool left untouched");
        openTool(FeatureIndex::Face, Tool::Reshape);
        EXPECT_EQ(shown(), kept) << "the tool's first frame";
        if (touched) {
            stroke({0.3, 0.6}, {0.4, 0.7});
            EXPECT_NE(shown(), kept);
        }
        menu().btnCancel(nullptr);
        settle();
        EXPECT_FALSE(container().hasChanges());
        EXPECT_EQ(test::pixelBytes(canvas().currentImage()), kept);
        EXPECT_EQ(shown(), kept);
    }
    writeScreen("editor-reshape-cancelled-twice.png");
    menu().btnUndoPressed(nullptr);  // only the applied reshape is a project step
    settle();
    EXPECT_FALSE(screen->projectUndoManager().canUndo());
}

// Done after steps that leave the picture as it was adds no project step, whichever tool made
// them: undo stays disabled, as a step whose undo changes nothing would only turn redo on.
TEST_F(EditorDispatch, DoneWithoutChangesAddsNoStep) {
    openWithMasks(test::portraitImage());
    const auto original = test::pixelBytes(canvas().currentImage());
    struct Case {
        const char* name;
        FeatureIndex feature;
        Tool tool;
        std::function<void()> steps;
    };
    const Case cases[] = {
        {"reshape untouched", FeatureIndex::Face, Tool::Reshape, [] {}},
        {"reshape dragged, then reset", FeatureIndex::Face, Tool::Reshape,
         [&] {
             stroke({0.45, 0.35}, {0.55, 0.35});
             ASSERT_NE(test::drawnBytes(canvas()), original) << "the drag reshaped the picture";
             tapItem(*menu().toolView(Tool::Reshape)->toolBar(), Tool::Restore);
             ASSERT_TRUE(container().hasChanges()) << "the reset is a step of the tool";
         }},
        {"smoothing only erased", FeatureIndex::Face, Tool::Smooth,
         [&] {
             tapItem(*menu().toolView(Tool::Smooth)->toolBar(), Tool::Eraser);
             stroke({0.4, 0.5}, {0.6, 0.5});
             ASSERT_TRUE(container().hasChanges()) << "the stroke is a step of the tool";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openTool(c.feature, c.tool);
        c.steps();
        tap(menu().btnDone());
        settle();
        EXPECT_EQ(test::pixelBytes(canvas().currentImage()), original);
        EXPECT_FALSE(screen->projectUndoManager().canUndo());
        EXPECT_FALSE(menu().btnUndo().isEnabled());
        EXPECT_FALSE(menu().btnRedo().isEnabled());
    }
    writeScreen("editor-done-without-changes.png");
}

// A tool's stroke undone, then the tool ended by done or Escape: the steps undone in it end with
// it, so the next tool (another, or the same again) has nothing to redo, and its redo brings no
// stroke back. The project's own redo is another matter: a step applied afterwards ends it.
TEST_F(EditorDispatch, StepsUndoneInAToolEndWithIt) {
    openWithMasks(test::portraitImage());
    const auto original = test::pixelBytes(canvas().currentImage());
    struct Case {
        const char* name;
        Tool tool;
        bool escape;  // ended by Escape, else by done
        FeatureIndex nextFeature;
        Tool next;
    };
    const Case cases[] = {
        {"heal, done, then reshape", Tool::Heal, false, FeatureIndex::Face, Tool::Reshape},
        {"reshape, done, then reshape again", Tool::Reshape, false, FeatureIndex::Face, Tool::Reshape},
        {"heal, done, then the eyes' tuning", Tool::Heal, false, FeatureIndex::Glimora, Tool::Tavro_Eye},
        {"heal, Escape, then reshape", Tool::Heal, true, FeatureIndex::Face, Tool::Reshape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openTool(FeatureIndex::Face, c.tool);
        stroke({0.4, 0.45}, {0.6, 0.5});
        ASSERT_NE(test::drawnBytes(canvas()), original) << "the stroke changed the picture";
        tap(menu().btnUndo());
        settle();
        ASSERT_TRUE(menu().btnRedo().isEnabled());
        if (c.escape) host->press(ui::KeyCommand::escape);
        else tap(menu().btnDone());
        settle();
        EXPECT_TRUE(test::pixelBytes(canvas().currentImage()) == original);

        openTool(c.nextFeature, c.next);
        EXPECT_FALSE(menu().btnRedo().isHidden()) << "the next tool shows its strokes' undo";
        EXPECT_FALSE(menu().btnRedo().isEnabled()) << "nothing of the tool before is left to redo";
        host->press(ui::KeyCommand::redo);
        settle();
        EXPECT_TRUE(test::drawnBytes(canvas()) == original) << "a redo brings no stroke back";
        tap(menu().btnCancel());
        settle();
        if (c.nextFeature != FeatureIndex::Face) tapTab(FeatureIndex::Face);
    }

    // A reshape applied and undone in the project, then a heal applied: the project has no redo.
    openTool(FeatureIndex::Face, Tool::Reshape);
    stroke({0.45, 0.35}, {0.55, 0.35});
    tap(menu().btnDone());
    settle();
    tap(menu().btnUndo());
    settle();
    ASSERT_TRUE(menu().btnRedo().isEnabled());
    openTool(FeatureIndex::Face, Tool::Heal);
    stroke({0.4, 0.45}, {0.6, 0.5});
    tap(menu().btnDone());
    settle();
    const auto healed = test::pixelBytes(canvas().currentImage());
    ASSERT_NE(healed, original);
    EXPECT_FALSE(menu().btnRedo().isEnabled());
    tap(menu().btnRedo());
    settle();
    EXPECT_TRUE(test::pixelBytes(canvas().currentImage()) == healed) << "the reshape undone stays undone";
}

TEST_F(EditorDispatch, MaskBuildsShowProcessingAndGiveUpWithAMessageWhenTheyHang) {
    openWithMasks(test::portraitImage());
    // Holds the mask-processing queue, as a build that never ends would.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    FaceData::maskProcessingQueue().async([released] { released.wait(); });
    openTool(FeatureIndex::Makeup, Tool::Lip);
    EXPECT_TRUE(LoadingHud::sharedEXT()->isShown());
    EXPECT_EQ(LoadingHud::sharedEXT()->label().text(), "Processing...");
    settle(MakeupEditingViewController::maskBuildTimeoutSeconds + 1);
    EXPECT_FALSE(LoadingHud::sharedEXT()->isShown());
    const auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Processing Failed");
    writeScreen("editor-mask-build-timed-out.png");
    alert->tapAction(0);
    release.set_value();
    waitFor([] { return false; }, 0.5);  // the late answer arrives and is dropped
    settle();
    EXPECT_FALSE(currentPassIs<LipRecolorBlend_Metal>(*this));
}

TEST_F(EditorDispatch, ClosingTheScreenDuringAMaskBuildLosesNothingAndLeavesNoSpinner) {
    openWithMasks(test::portraitImage());
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    FaceData::maskProcessingQueue().async([released] { released.wait(); });
    openTool(FeatureIndex::Makeup, Tool::Hair);
    ASSERT_TRUE(LoadingHud::sharedEXT()->isShown());
    navigation->popViewController(false);
    screen.reset();
    settle();
    release.set_value();
    waitFor([] { return false; }, 0.5);
    settle(MakeupEditingViewController::maskBuildTimeoutSeconds + 1);
    EXPECT_FALSE(LoadingHud::sharedEXT()->isShown());
}

// Retouch, a lip colour and a hair colour on the first face, a filter at half strength and an eye
// change on the second face; two undos, one redo, compare: the picture the editor shows is the
// picture the same steps give straight on the canvas.
TEST_F(EditorDispatch, AWholeSessionGivesThePictureOfTheSameStepsOnTheCanvas) {
    const auto photo = test::facePhoto(test::kTwoFacePhoto);
    ASSERT_TRUE(photo);

    // The steps straight on a canvas, as far as the redo reaches.
    img::ImagePtr expected;
    {
        test::analyseWithMasks(photo);
        auto canvasHost = std::make_shared<test::CanvasHost>();
        auto straight = MetalCanvasView::make({{0, 0}, photo->size()});
        straight->image = photo;
        straight->canvasViewDelegate = canvasHost;
        straight->layoutIfNeeded();
        const auto apply = [&] {
            core::RunLoop::runUntilIdle();
            straight->applyChanges();
            straight->updateImage(straight->currentImage(), std::nullopt);
        };
        bool retouched = false;
        straight->applyAutoRetouch([&](const img::ImagePtr& before) { retouched = before != nullptr; });
        ASSERT_TRUE(waitFor([&] { return retouched; }));
        straight->updateImage(straight->currentImage(), std::nullopt);
        const auto face = MaskManager::shared().faceData(0);
        bool built = false;
        face->processLipMask(straight->currentImage(), [&] { built = true; });
        ASSERT_TRUE(waitFor([&] { return built; }));
        straight->selectFace(0, false);
        straight->activateLipRecolor(test::redLips());
        apply();
        built = false;
        face->processHairMask(straight->currentImage(), [&] { built = true; });
        ASSERT_TRUE(waitFor([&] { return built; }));
        straight->selectFace(0, false);
        straight->activateHairRecolor(test::auburnHair());
        apply();
        straight->applyLookupFilter(test::halfStrengthFilter()->lookupImage, Tune::createTune(0.5f, 0, 1));
        apply();
        expected = straight->currentImage();
    }

    openWithMasks(photo);
    openTool(FeatureIndex::Face, Tool::Retouch);
    settle();
    ASSERT_TRUE(waitFor([&] { return activeMakeupProject()->hasRetouchApplied(); }));
    settle();
    openTool(FeatureIndex::Makeup, Tool::Lip, 0);
    waitForMasks();
    menu().didSelectItem(Tool::Lip, PanelRecord::of(test::redLips()));
    settle();
    menu().btnDone(nullptr);
    settle();
    openTool(FeatureIndex::Makeup, Tool::Hair, 0);
    waitForMasks();
    menu().didSelectItem(Tool::Hair, PanelRecord::of(test::auburnHair()));
    settle();
    menu().btnDone(nullptr);
    settle();
    tapTab(FeatureIndex::Filters);
    menu().didSelectItem(Tool::Filters, PanelRecord::of(test::halfStrengthFilter()));
    settle();
    menu().btnDone(nullptr);
    settle();
    const auto filtered = test::pixelBytes(container().compareImageRef);
    openTool(FeatureIndex::Glimora, Tool::Tavro_Eye, 1);
    EXPECT_EQ(screen->currentFaceIndex, 1);
    EXPECT_EQ(canvas().currentFaceIndex, 1) << "the face tools act on the face picked";
    slideTo(90);
    menu().btnDone(nullptr);
    settle();
    writeScreen("editor-session-all-steps.png");
    EXPECT_NE(test::pixelBytes(container().compareImageRef), filtered) << "the eye change showed";

    menu().btnUndoPressed(nullptr);
    settle();
    menu().btnUndoPressed(nullptr);
    settle();
    menu().btnRedoPressed(nullptr);
    settle();
    menu().btnCompareTouchedDown(nullptr);
    settle();
    writeScreen("editor-session-compare.png");
    EXPECT_FALSE(container().imageView->isHidden());
    menu().btnCompareTouchedUp(nullptr);
    settle();
    EXPECT_TRUE(container().imageView->isHidden());
    writeScreen("editor-session-after-undo-redo.png");
    EXPECT_EQ(test::pixelBytes(canvas().currentImage()), filtered);
    EXPECT_EQ(test::pixelBytes(canvas().currentImage()), test::pixelBytes(expected));
    expected->writePNG(test::outputPath("editor-session-straight-on-canvas.png"));
}

// Lip colour on one face, then "Faces" and another face inside the tool: the new face's lips take
// the new colour and the first face keeps its own.
TEST_F(EditorDispatch, ALipColourOnAnotherFaceChosenInTheToolColoursItsLipsAndKeepsTheFirstFaces) {
    const auto photo = test::facePhoto("2008_001322.jpg");
    ASSERT_TRUE(photo);
    openWithMasks(photo);
    auto& manager = MaskManager::shared();
    ASSERT_GE(manager.faceCount(), 2);
    // The man on the left, then the face beside him.
    std::vector<int> byLeft(std::size_t(manager.faceCount()));
    std::iota(byLeft.begin(), byLeft.end(), 0);
    std::sort(byLeft.begin(), byLeft.end(),
              [&](int a, int b) { return manager.faceBoundingBox(a).minX() < manager.faceBoundingBox(b).minX(); });
    const int first = byLeft[0], second = byLeft[1];
    // As in the editor, only the faces a mask tool was opened on have lip masks.
    for (int face = 0; face < manager.faceCount(); ++face) {
        manager.faceData(face)->mask_lip_up.reset();
        manager.faceData(face)->mask_lip_lower.reset();
    }
    openTool(FeatureIndex::Makeup, Tool::Lip, first);
    waitForMasks();
    menu().didSelectItem(Tool::Lip, PanelRecord::of(test::redLips()));
    settle();
    auto plum = test::redLips();
    plum->color_code_lower_lip = plum->color_code_upper_lip = "#5E1A48";
    plum->color_code_lower_mid_lip = plum->color_code_upper_mid_lip = "#7A2E62";
    tap(*shown().btnSwapFaces);
    settle();
    pickFace(second);
    waitForMasks();
    EXPECT_EQ(canvas().currentFaceIndex, second);
    menu().didSelectItem(Tool::Lip, PanelRecord::of(plum));
    settle();
    menu().btnDone(nullptr);
    settle();
    writeScreen("editor-lip-colour-two-faces.png");

    const auto result = container().compareImageRef;
    ASSERT_TRUE(result);
    result->writePNG(test::outputPath("editor_lip_colour_two_faces.png"));
    const cv::Mat after = result->uprightBitmap().mat(), before = photo->uprightBitmap().mat();
    ASSERT_EQ(after.size(), before.size());
    cv::Mat difference, channels[4];
    cv::absdiff(after, before, difference);
    cv::split(difference, channels);
    const cv::Mat changed = cv::max(cv::max(channels[0], channels[1]), channels[2]) > 8;
    for (const int face : {first, second}) {
        SCOPED_TRACE(face);
        const auto data = manager.faceData(face);
        ASSERT_TRUE(data->mask_lip_up && data->mask_lip_lower) << "the face's lip masks were built";
        const auto solid = [](const FaceMaskPtr& mask) { return mask->channel(2) > 128; };
        const cv::Mat lips = solid(data->mask_lip_up) | solid(data->mask_lip_lower);
        const int area = cv::countNonZero(lips);
        ASSERT_GT(area, 20);
        EXPECT_GT(cv::countNonZero(changed & lips), area / 2) << "the lips are coloured";
    }
}

namespace {

// The catalogue panel of a makeup tool and its strips.
CataloguePanel& cataloguePanel(EditorFixture& f, Tool tool) {
    auto panel = std::dynamic_pointer_cast<CataloguePanel>(f.menu().panel(tool));
    if (!panel) throw std::logic_error("no catalogue panel");
    return *panel;
}

// The faces of the picture from left to right.
std::vector<int> facesFromLeft() {
    auto& manager = MaskManager::shared();
    std::vector<int> faces(std::size_t(manager.faceCount()));
    std::iota(faces.begin(), faces.end(), 0);
    std::sort(faces.begin(), faces.end(),
              [&](int a, int b) { return manager.faceBoundingBox(a).minX() < manager.faceBoundingBox(b).minX(); });
    return faces;
}

// A colour tool on a photo with two faces or more, the category shown and the chip tapped.
struct ColourToolCase {
    const char* photo;
    Tool tool;
    const char* category;
    int chip;
};

// A colour tool (lip, hair or eyelash) opened on a face with one of its categories shown: its
// chips tapped by their place on the screen, other faces chosen through "Faces", and its sliders.
class ColourTool {
public:
    ColourTool(EditorFixture& f, Tool tool) : f_(f), tool_(tool) {}

    void open(int face, const char* category) {
        f_.openTool(FeatureIndex::Makeup, tool_, face);
        f_.waitForMasks();
        CataloguePanel& panel = cataloguePanel(f_, tool_);
        ASSERT_TRUE(f_.waitFor([&] {
            f_.settle(0.1);
            return panel.categories().size() > 1 && panel.accessoryCategoryItemView()->models();
        }, 60)) << "the catalogue came";
        const auto& categories = panel.categories();
        const auto shown = std::find_if(categories.begin(), categories.end(),
                                        [&](const auto& k) { return k->title == std::optional<std::string>(category); });
        ASSERT_NE(shown, categories.end());
        f_.tap(*panel.accessoriesCategoryView()->cellForItem({0, int(shown - categories.begin())}));
        f_.settle();
    }
    AccessoryCategoryItemView& strip() const { return *cataloguePanel(f_, tool_).accessoryCategoryItemView(); }
    AccessoryCategoryItemModelPtr chip(int row) const { return (*strip().models())[std::size_t(row)]; }
    // A chip by its place on the screen; its colour comes down first, then it takes effect.
    void tapChip(const AccessoryCategoryItemModelPtr& chip) {
        AccessoryCategoryItemView& items = strip();
        const auto row = std::find(items.models()->begin(), items.models()->end(), chip) - items.models()->begin();
        const auto cell = items.cellForItem(ui::IndexPath{0, int(row)});
        ASSERT_TRUE(cell) << "the chip is shown";
        f_.tap(*cell);
        ASSERT_TRUE(f_.waitFor([&] {
            f_.settle(0.1);
            return chip->isSelected && !items.pendingItem();
        }, 60)) << "the chip was taken";
        f_.settle();
    }
    void chooseFace(int face) {
        f_.tap(*f_.shown().btnSwapFaces);
        f_.settle();
        f_.pickFace(face);
        f_.waitForMasks();
    }
    const ui::Slider& intensity() const { return f_.menu().bottomSlider(); }
    const ui::View& secondBar() const { return *f_.menu().extendedMenubar(); }
    // The slider strip's slider; the eyelash tool has none.
    const ui::Slider* secondSlider() const { return tool_ == Tool::Eye ? nullptr : &f_.menu().extendedMenubar()->slider(); }

private:
    EditorFixture& f_;
    Tool tool_;
};

}  // namespace

// A colour given to one face and its sliders lowered, then "Faces" and another face: the strip
// shows that face's own choice (none yet) and no sliders, as nothing acts on that face yet; a tap
// on the chip just used colours that face too, from the chip's values before the first face
// lowered them; back on the first face, its chip is marked again and its colour taken up with the
// values that face gave it, and chosen again after another chip it has them too. The tool done,
// opened again and a face chosen: nothing is marked, the looks ended with the tool.
TEST_F(EditorDispatch, AnotherFaceChosenInAColourToolShowsItsOwnChoiceAndTakesTheSameChipWithItsOwnValues) {
    const ColourToolCase cases[] = {{"2007_007763.jpg", Tool::Lip, "Matte", 0},
                                    {"2008_001322.jpg", Tool::Hair, "Fashion", 5},
                                    {"2008_001322.jpg", Tool::Eye, "Dramatic", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool.rawValue()));
        open(test::facePhoto(c.photo));
        ASSERT_GE(MaskManager::shared().faceCount(), 2);
        const int first = facesFromLeft().back(), second = facesFromLeft().front();
        ColourTool tool(*this, c.tool);
        ASSERT_NO_FATAL_FAILURE(tool.open(first, c.category));
        const auto chip = tool.chip(c.chip), otherChip = tool.chip(c.chip + 1);
        const ui::Slider& intensity = tool.intensity();
        const ui::View& secondBar = tool.secondBar();
        const ui::Slider* secondSlider = tool.secondSlider();

        ASSERT_NO_FATAL_FAILURE(tool.tapChip(chip));
        ASSERT_FALSE(intensity.isHidden());
        ASSERT_EQ(secondBar.isHidden(), !secondSlider);
        const double intensityAsMet = intensity.value(), secondAsMet = secondSlider ? secondSlider->value() : 0;
        slideTo(0);
        if (secondSlider) slideTo(0, secondSlider);
        ASSERT_LT(intensity.value(), 5) << "the first face's intensity lowered";
        ASSERT_LT(secondSlider ? secondSlider->value() : 0, 5);

        tool.chooseFace(second);
        EXPECT_EQ(canvas().currentFaceIndex, second);
        EXPECT_FALSE(chip->isSelected) << "the other face has no colour yet";
        for (const auto& item : *tool.strip().models()) EXPECT_FALSE(item->isSelected);
        EXPECT_TRUE(intensity.isHidden()) << "no slider while nothing acts on the face";
        EXPECT_TRUE(secondBar.isHidden());
        const auto before = test::drawnBytes(canvas());
        tool.tapChip(chip);
        EXPECT_TRUE(test::drawnBytes(canvas()) != before) << "the chip colours the face edited now";
        EXPECT_FALSE(intensity.isHidden());
        EXPECT_NEAR(intensity.value(), intensityAsMet, 0.5) << "the face's own values, not the first face's";
        EXPECT_NEAR(secondSlider ? secondSlider->value() : 0, secondAsMet, 0.5);
        writeScreen(std::string("editor-same-chip-second-face-") + std::string(c.tool.rawValue()) + ".png");

        tool.chooseFace(first);
        EXPECT_TRUE(chip->isSelected) << "the first face shows its own colour";
        EXPECT_FALSE(intensity.isHidden()) << "its colour taken up again, with its sliders";
        EXPECT_LT(intensity.value(), 5) << "at the values that face gave it";
        tool.tapChip(otherChip);
        tool.tapChip(chip);
        EXPECT_LT(intensity.value(), 5) << "the chip chosen again for the first face has the values it gave it";
        tap(menu().btnDone());
        settle();

        openTool(FeatureIndex::Makeup, c.tool);
        waitForMasks();
        tool.chooseFace(first);
        for (const auto& item : *tool.strip().models()) EXPECT_FALSE(item->isSelected) << "nothing of the tool's last time is marked";
        tap(menu().btnCancel());
        settle();
    }
}

// A colour given to a face and its sliders lowered, then a new project: the same colour chosen
// there opens its sliders at the values it first had, not at those a face of the project before
// gave it.
TEST_F(EditorDispatch, ANewProjectsColourOpensItsSlidersAtItsFirstValues) {
    const auto photo = test::facePhoto("closeup-hair.jpg");
    ASSERT_TRUE(photo);
    std::optional<std::pair<double, double>> asFirstMet;
    for (const char* project : {"the first project", "a new project"}) {
        SCOPED_TRACE(project);
        open(photo);
        ColourTool tool(*this, Tool::Lip);
        ASSERT_NO_FATAL_FAILURE(tool.open(0, "Matte"));
        ASSERT_NO_FATAL_FAILURE(tool.tapChip(tool.chip(0)));
        const ui::Slider& intensity = tool.intensity();
        const ui::Slider& second = *tool.secondSlider();
        ASSERT_FALSE(intensity.isHidden());
        if (asFirstMet) {
            EXPECT_NEAR(intensity.value(), asFirstMet->first, 0.5) << "the colour's first values";
            EXPECT_NEAR(second.value(), asFirstMet->second, 0.5);
        } else {
            asFirstMet.emplace(intensity.value(), second.value());
        }
        slideTo(0);
        slideTo(0, &second);
        ASSERT_LT(intensity.value(), 5);
        ASSERT_LT(second.value(), 5);
    }
    EXPECT_GT(asFirstMet->first, 50) << "a colour starts strong";
}

// A colour given to a face and its sliders lowered, "Faces" and another face left without one,
// then the first face again: its chip is marked and its look taken up, the sliders showing the
// values that face gave it, and the look shows once, as when the face was left. A tap on its
// marked chip keeps all that, and so do another chip and then its own again; done keeps the look
// once. Faces without a look taken up would show no sliders; a look drawn over itself, darker lips.
TEST_F(EditorDispatch, AFaceChosenAgainInAColourToolTakesItsLookUpOnceWithItsSlidersAtItsValues) {
    const ColourToolCase cases[] = {{"2008_001009.jpg", Tool::Lip, "Matte", 0},
                                    {"2007_007763.jpg", Tool::Lip, "Matte", 0},
                                    {"2008_001009.jpg", Tool::Hair, "Fashion", 5},
                                    {"2008_001009.jpg", Tool::Eye, "Dramatic", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.photo) + " " + std::string(c.tool.rawValue()));
        const auto photo = test::facePhoto(c.photo);
        ASSERT_TRUE(photo);
        open(photo);
        ASSERT_GE(MaskManager::shared().faceCount(), 2);
        const int width = int(photo->size().width), height = int(photo->size().height);
        // On 2008_001009.jpg the woman on the left is given the look, not the girl behind her.
        const int looked = facesFromLeft().front(), other = facesFromLeft().back();
        ColourTool tool(*this, c.tool);
        ASSERT_NO_FATAL_FAILURE(tool.open(looked, c.category));
        const auto chip = tool.chip(c.chip), otherChip = tool.chip(c.chip + 1);
        const ui::Slider& intensity = tool.intensity();
        const ui::Slider* second = tool.secondSlider();
        ASSERT_NO_FATAL_FAILURE(tool.tapChip(chip));
        slideTo(40);
        if (second) slideTo(30, second);
        const double intensityGiven = intensity.value(), secondGiven = second ? second->value() : 0;
        ASSERT_NEAR(intensityGiven, 40, 5) << "lowered, and still showing";
        const auto lookAsLeft = test::drawnBytes(canvas());

        tool.chooseFace(other);
        ASSERT_EQ(canvas().currentFaceIndex, other);
        EXPECT_TRUE(intensity.isHidden()) << "no slider while nothing acts on that face";
        tool.chooseFace(looked);
        ASSERT_EQ(canvas().currentFaceIndex, looked);
        writeScreen(std::string("editor-face-chosen-again-") + std::to_string(&c - cases) + ".png");
        const auto expectLookAsLeft = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_TRUE(chip->isSelected) << "its chip marked";
            EXPECT_FALSE(intensity.isHidden()) << "its sliders shown";
            EXPECT_NEAR(intensity.value(), intensityGiven, 0.5) << "at the values the face gave its look";
            if (second) {
                EXPECT_FALSE(tool.secondBar().isHidden());
                EXPECT_NEAR(second->value(), secondGiven, 0.5);
            }
            const cv::Mat drawnOver = test::changedBetween(lookAsLeft, test::drawnBytes(canvas()), width, height, 2);
            EXPECT_EQ(cv::countNonZero(drawnOver), 0) << "the look shows once, as when the face was left";
        };
        expectLookAsLeft("the face chosen again");
        tool.tapChip(chip);
        expectLookAsLeft("its marked chip tapped");
        tool.tapChip(otherChip);
        tool.tapChip(chip);
        expectLookAsLeft("another chip, then its own again");
        tool.chooseFace(other);
        tool.chooseFace(looked);
        expectLookAsLeft("the face chosen a second time");

        tap(menu().btnDone());
        settle();
        const cv::Mat keptOver =
            test::changedBetween(lookAsLeft, test::pixelBytes(container().compareImageRef), width, height, 2);
        EXPECT_EQ(cv::countNonZero(keptOver), 0) << "the look kept once";
    }
}

// A look given to one face (B), another look to another face (A), then B chosen again and done:
// B's look is the one it has when given alone and done, wherever A's look does not reach (grown by
// 3 pixels), whatever either look is. B's masks are found again on the picture without any face's
// look: on the picture holding A's new hair colour, the hair network left some 200 pixels of the
// girl's crown out of her mask, and they showed her own hair again.
TEST_F(EditorDispatch, AFaceChosenAgainAfterAnotherFacesLookKeepsTheLookItHasAlone) {
    const ColourToolCase cases[] = {{"2008_001009.jpg", Tool::Lip, "Matte", 0},
                                    {"2008_001009.jpg", Tool::Hair, "Fashion", 5},
                                    {"2008_001009.jpg", Tool::Eye, "Dramatic", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool.rawValue()));
        const auto photo = test::facePhoto(c.photo);
        ASSERT_TRUE(photo);
        const int width = int(photo->size().width), height = int(photo->size().height);
        // B is the girl behind, A the woman in front of her. Without A, `aReach` stays none.
        const auto session = [&](bool withA, std::vector<std::uint8_t>& kept, cv::Mat& aReach) {
            open(photo);
            ASSERT_GE(MaskManager::shared().faceCount(), 2);
            const int b = facesFromLeft().back(), a = facesFromLeft().front();
            ColourTool tool(*this, c.tool);
            // The looks at the same values each time, whatever earlier tests left them at.
            const auto give = [&](const AccessoryCategoryItemModelPtr& chip) {
                tool.tapChip(chip);
                slideTo(80);
                if (const ui::Slider* second = tool.secondSlider()) slideTo(60, second);
            };
            ASSERT_NO_FATAL_FAILURE(tool.open(b, c.category));
            ASSERT_NO_FATAL_FAILURE(give(tool.chip(c.chip)));
            if (withA) {
                tool.chooseFace(a);
                const auto before = test::drawnBytes(canvas());
                ASSERT_NO_FATAL_FAILURE(give(tool.chip(c.chip + 1)));
                const cv::Mat drawn = test::changedBetween(before, test::drawnBytes(canvas()), width, height);
                ASSERT_GT(cv::countNonZero(drawn), 50) << "A's look shows";
                cv::dilate(drawn, aReach, cv::getStructuringElement(cv::MORPH_ELLIPSE, {7, 7}));
                tool.chooseFace(b);
                ASSERT_EQ(canvas().currentFaceIndex, b);
                writeScreen(std::string("editor-face-again-after-another-") + std::string(c.tool.rawValue()) + ".png");
            }
            tap(menu().btnDone());
            settle();
            kept = test::pixelBytes(container().compareImageRef);
        };
        std::vector<std::uint8_t> alone, again;
        cv::Mat none, aReach;
        ASSERT_NO_FATAL_FAILURE(session(false, alone, none));
        ASSERT_NO_FATAL_FAILURE(session(true, again, aReach));
        ASSERT_GT(cv::countNonZero(test::changedBetween(test::pixelBytes(photo), alone, width, height, 2)), 50)
            << "B's look shows";
        const cv::Mat lost = test::changedBetween(alone, again, width, height, 2) & ~aReach;
        EXPECT_EQ(cv::countNonZero(lost), 0) << "B's look as given alone, away from A's";
        if (const auto result = container().compareImageRef)
            result->writePNG(test::outputPath(std::string("editor_face_again_after_another_") +
                                              std::string(c.tool.rawValue()) + ".png"));
    }
}

namespace {

// The face whose box holds a point of the photo.
int faceAt(core::Point2D at) {
    auto& manager = MaskManager::shared();
    for (int face = 0; face < manager.faceCount(); ++face)
        if (manager.faceBoundingBox(face).contains(at)) return face;
    throw std::logic_error("no face there");
}

}  // namespace

// The grey-haired man of 2007_007763.jpg, whose hair mask holds no hair (only a few pixels of soft
// edge), in the hair tool: he is told so as a photo without a face is told "No Face Detected". A
// colour tapped for him says it again and leaves the picture, the chips and the sliders as they
// were; his neighbour with hair keeps hers, taken up with its sliders.
TEST_F(EditorDispatch, AFaceWithoutHairIsToldSoAndAColourForItShowsNoSliders) {
    const auto photo = test::facePhoto("2007_007763.jpg");
    ASSERT_TRUE(photo);
    open(photo);
    const int man = faceAt({316, 110}), woman = faceAt({338, 258});
    ColourTool tool(*this, Tool::Hair);
    const ui::Slider& intensity = tool.intensity();
    const auto expectToldNoHair = [&] {
        const auto alert = shownAlert();
        ASSERT_TRUE(alert) << "the user is told";
        EXPECT_EQ(alert->alertTitle(), "No hair was found on this face.");
        EXPECT_EQ(alert->message(), "");
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0].title, "OK");
        ASSERT_TRUE(alert->buttonForAction(0));
        tap(*alert->buttonForAction(0));
        settle();
        EXPECT_FALSE(shownAlert());
    };

    ASSERT_NO_FATAL_FAILURE(tool.open(woman, "Natural"));
    EXPECT_FALSE(shownAlert()) << "her hair is found";
    const auto chip = tool.chip(3);
    ASSERT_NO_FATAL_FAILURE(tool.tapChip(chip));
    ASSERT_FALSE(intensity.isHidden());

    tool.chooseFace(man);
    ASSERT_EQ(canvas().currentFaceIndex, man);
    writeScreen("editor-hair-no-hair-found.png");
    {
        SCOPED_TRACE("the man chosen");
        expectToldNoHair();
    }
    EXPECT_TRUE(intensity.isHidden());
    const auto before = test::drawnBytes(canvas());
    const auto cell = tool.strip().cellForItem(ui::IndexPath{0, 3});
    ASSERT_TRUE(cell);
    tap(*cell);
    settle();
    {
        SCOPED_TRACE("a colour tapped for him");
        expectToldNoHair();
    }
    EXPECT_TRUE(test::drawnBytes(canvas()) == before) << "the picture as it was";
    for (const auto& item : *tool.strip().models()) EXPECT_FALSE(item->isSelected) << "no colour chosen";
    EXPECT_TRUE(intensity.isHidden()) << "no slider that would change nothing";
    EXPECT_TRUE(tool.secondBar().isHidden());

    tool.chooseFace(woman);
    EXPECT_FALSE(shownAlert());
    EXPECT_TRUE(chip->isSelected) << "her colour stays hers";
    EXPECT_FALSE(intensity.isHidden());
    tap(menu().btnCancel());
    settle();
}

namespace {

// A Dramatic look of the catalogue, fully opaque.
std::shared_ptr<EyelashModel> dramaticLashes() {
    auto look = std::make_shared<EyelashModel>("Dramatic", 7, 0);
    if (const auto file = core::Bundle::path("content/server/makeup/eye/Dramatic/image_7.png"))
        if (auto picture = img::Image::load(*file)) look->eyelashImage = *picture;
    look->apexHeight = 92;
    look->baseWidth = 480;
    look->createTune();
    look->tune->sliderValue = 100;
    return look;
}

// One eye's landmark box (the first eye's points are 8 to 15, the second's 16 to 23), and the
// distance of its corners (8 and 12, 16 and 20).
struct Eye {
    cv::Rect2d box;
    double corners;
};
Eye eyeOf(const FaceLandMark& face, int first) {
    std::vector<cv::Point2f> points;
    for (int i = first; i < first + 8; ++i) points.emplace_back(float(face.pointAtIndex(i).x), float(face.pointAtIndex(i).y));
    const auto a = face.pointAtIndex(first), b = face.pointAtIndex(first + 4);
    return {cv::boundingRect(points), std::hypot(b.x - a.x, b.y - a.y)};
}

}  // namespace

// Dramatic lashes on the large face of closeup-hair.jpg: on each eye, from corner to corner and no
// farther from it than a quarter of its width; after an eye-size step they sit on the eyes as
// they are then.
TEST_F(EditorDispatch, EyelashesSitOnEachEyeAndFollowAnEyeSizeStep) {
    const auto photo = test::facePhoto("closeup-hair.jpg");
    ASSERT_TRUE(photo);
    openWithMasks(photo);
    const auto face = MaskManager::shared().faceData(0);
    ASSERT_TRUE(face && face->landmark);
    const int width = int(photo->size().width), height = int(photo->size().height);
    const auto lashes = dramaticLashes();
    ASSERT_TRUE(lashes->eyelashImage);
    std::array<cv::Rect, 2> unchangedEyes;
    std::array<Eye, 2> unchangedPoints;
    for (const bool afterSizeStep : {false, true}) {
        SCOPED_TRACE(afterSizeStep ? "after an eye-size step" : "as found");
        if (afterSizeStep) {
            openTool(FeatureIndex::Glimora, Tool::Tavro_Eye);
            tapItem(*menu().toolView(Tool::Tavro_Eye)->toolBar(), Tool::EYES_Size);
            slideTo(menu().bottomSlider().maximumValue());
            tap(menu().btnDone());
            settle();
        }
        openTool(FeatureIndex::Makeup, Tool::Eye);
        waitForMasks();
        const auto plain = test::drawnBytes(canvas());
        menu().didSelectItem(Tool::Eye, PanelRecord::of(lashes));
        settle();
        const auto lashed = test::drawnBytes(canvas());
        const cv::Mat changed = test::changedBetween(plain, lashed, width, height);
        cv::Mat outside = changed.clone();
        cv::Rect both;
        for (int eye = 0; eye < 2; ++eye) {
            SCOPED_TRACE(eye == 0 ? "first eye" : "second eye");
            const Eye points = eyeOf(*face->landmark, 8 + 8 * eye);
            const double grow = points.box.width / 4;
            const cv::Rect near = cv::Rect(cv::Rect2d(points.box.x - grow, points.box.y - grow, points.box.width + 2 * grow,
                                                      points.box.height + 2 * grow)) &
                                  cv::Rect(0, 0, width, height);
            outside(near).setTo(0);
            cv::Mat where;
            cv::findNonZero(changed(near), where);
            ASSERT_FALSE(where.empty()) << "lashes on the eye";
            const cv::Rect lashBox = cv::boundingRect(where) + near.tl();
            both |= lashBox;
            EXPECT_GE(lashBox.width, 0.9 * points.corners) << "from corner to corner";
            if (afterSizeStep) {
                // The lashes grew and moved with the eye; the picture, past its corners, grows by
                // its width over the corners' distance on it.
                const double grew = points.corners - unchangedPoints[eye].corners;
                ASSERT_GT(grew, 4) << "the step made the eye larger";
                EXPECT_NEAR(lashBox.width - unchangedEyes[eye].width,
                            grew * lashes->eyelashImage->size().width / lashes->baseWidth, 3);
                EXPECT_NEAR((lashBox.x + lashBox.width / 2.0) - (unchangedEyes[eye].x + unchangedEyes[eye].width / 2.0),
                            (points.box.x + points.box.width / 2) -
                                (unchangedPoints[eye].box.x + unchangedPoints[eye].box.width / 2),
                            3);
            } else {
                unchangedEyes[eye] = lashBox;
                unchangedPoints[eye] = points;
            }
        }
        EXPECT_EQ(cv::countNonZero(outside), 0) << "no lash farther from an eye than a quarter of its width";
        const cv::Mat picture(height, width, CV_8UC4, const_cast<std::uint8_t*>(lashed.data()));
        cv::Mat zoomed;
        cv::resize(picture((both + cv::Size(40, 40) - cv::Point(20, 20)) & cv::Rect(0, 0, width, height)), zoomed, {}, 4, 4,
                   cv::INTER_NEAREST);
        ASSERT_TRUE(img::Image::make(img::Bitmap(zoomed))
                        ->writePNG(test::outputPath(afterSizeStep ? "editor_eyelashes_after_eye_size.png" : "editor_eyelashes.png")));
        tap(menu().btnCancel());
        settle();
    }
}

// The mouth of closeup-hair.jpg dragged far down and to the right by the reshape brush and
// applied, then a lip colour: its masks are made then, and still follow the warp. The truth is
// the lips of the photo as found put through the same stroke on a canvas of their own.
TEST_F(EditorDispatch, ALipColourAfterAReshapeCoversTheLipsWhereTheWarpTookThem) {
    const auto photo = test::facePhoto("closeup-hair.jpg");
    ASSERT_TRUE(photo);
    open(photo);
    const int width = int(photo->size().width), height = int(photo->size().height);
    const auto face = MaskManager::shared().faceData(0);
    ASSERT_TRUE(face && face->landmark);
    // The lips as found, made apart from the editor's face.
    const auto found = std::make_shared<FaceData>(std::make_shared<FaceLandMark>(*face->landmark));
    int pending = 1;
    found->processLipMask(photo, [&] { --pending; });
    ASSERT_TRUE(waitFor([&] { return pending == 0; }));
    ASSERT_TRUE(found->mask_lip_up && found->mask_lip_lower);

    const auto& points = face->landmark->landmarks68();
    const core::Point2D mouth{(points[62].x + points[66].x) / 2, (points[62].y + points[66].y) / 2};
    const core::Point2D dragged{mouth.x + 70, mouth.y + 90};
    openTool(FeatureIndex::Face, Tool::Reshape);
    const double zoom = canvas().zoomScale();
    stroke({mouth.x / width, mouth.y / height}, {dragged.x / width, dragged.y / height});
    tap(menu().btnDone());
    settle();

    openTool(FeatureIndex::Makeup, Tool::Lip);
    waitForMasks();
    const auto plain = test::drawnBytes(canvas());
    menu().didSelectItem(Tool::Lip, PanelRecord::of(test::redLips()));
    settle();
    const auto coloured = test::drawnBytes(canvas());
    // Where the colour shows: more than two levels away from the picture before it.
    const cv::Mat colour = test::changedBetween(plain, coloured, width, height, 2);

    // The truth: the lips as found (upper as red, lower as green) through the same stroke.
    cv::Mat lips;
    cv::merge(std::vector<cv::Mat>{cv::Mat::zeros(height, width, CV_8U), found->mask_lip_lower->channel(2),
                                   found->mask_lip_up->channel(2), cv::Mat(height, width, CV_8U, cv::Scalar(255))},
              lips);
    cv::Mat warped[4];
    {
        test::CanvasOnScreen truth(img::Image::make(img::Bitmap(lips)));
        truth.canvas->setZoomScale(zoom);
        truth.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
        truth.stroke(mouth, dragged, 8);
        truth.canvas->applyChanges();
        core::RunLoop::runUntilIdle();
        auto edited = truth.edited();
        cv::split(cv::Mat(height, width, CV_8UC4, edited.data()), warped);
    }
    const test::LipsArea lipsNow(cv::max(warped[1], warped[2]));
    const cv::Mat &inner = lipsNow.inner, &near = lipsNow.near;
    ASSERT_GT(cv::countNonZero(inner), 500);
    const cv::Mat picture(height, width, CV_8UC4, const_cast<std::uint8_t*>(coloured.data()));
    cv::Mat shown = picture.clone();
    shown.setTo(cv::Scalar(255, 255, 0, 255), inner & ~colour);  // lips left bare, in cyan
    shown.setTo(cv::Scalar(0, 255, 0, 255), colour & ~near);     // colour off the lips, in green
    cv::Rect around;
    {
        std::vector<cv::Point> where;
        cv::findNonZero(near | colour, where);
        around = (cv::boundingRect(where) + cv::Size(80, 80) - cv::Point(40, 40)) & cv::Rect(0, 0, width, height);
    }
    cv::Mat zoomed;
    cv::resize(shown(around), zoomed, {}, 3, 3, cv::INTER_NEAREST);
    ASSERT_TRUE(img::Image::make(img::Bitmap(zoomed))->writePNG(test::outputPath("editor_lip_colour_after_reshape.png")));
    EXPECT_TRUE(lipsNow.covered(colour)) << "the lips as they are now";
}

// The mouth of the portrait dragged down by the reshape brush, applied, then the project step
// undone: the face's masks and points are back as before the warp, and a lip colour covers the
// lips where the picture shows them again. Redone, the warp's masks and points are back, and the
// colour follows the warp again.
TEST_F(EditorDispatch, UndoingAReshapePutsTheFacesBackAndRedoingWarpsThemAgain) {
    const auto photo = test::portraitImage();
    openWithMasks(photo);
    const int width = int(photo->size().width), height = int(photo->size().height);
    const auto face = MaskManager::shared().faceData(0);
    ASSERT_TRUE(face && face->landmark && face->mask_lip_up && face->mask_lip_lower);
    struct Geometry {
        FaceMaskPtr upper, lower;
        std::vector<core::Point2D> points, points68;
    };
    const auto geometryOf = [&] {
        return Geometry{face->mask_lip_up, face->mask_lip_lower, face->landmark->landmarkPoint(),
                        face->landmark->landmarks68()};
    };
    const auto expectGeometry = [&](const Geometry& expected, const std::string& when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(face->mask_lip_up, expected.upper) << "the same mask, kept and not copied";
        EXPECT_EQ(face->mask_lip_lower, expected.lower);
        EXPECT_TRUE(face->landmark->landmarkPoint() == expected.points) << "the points";
        EXPECT_TRUE(face->landmark->landmarks68() == expected.points68) << "the 68 points";
    };
    // A lip colour chosen, where it shows, and the tool left without it.
    const auto lipColour = [&](const std::string& file) {
        openTool(FeatureIndex::Makeup, Tool::Lip);
        waitForMasks();
        const auto plain = test::drawnBytes(canvas());
        menu().didSelectItem(Tool::Lip, PanelRecord::of(test::redLips()));
        settle();
        const auto coloured = test::drawnBytes(canvas());
        writeScreen(file);
        tap(menu().btnCancel());
        settle();
        return test::changedBetween(plain, coloured, width, height, 2);
    };
    const auto lipsOf = [](const Geometry& g) { return test::LipsArea(cv::max(g.upper->channel(2), g.lower->channel(2))); };

    const Geometry found = geometryOf();
    const auto original = test::pixelBytes(canvas().currentImage());
    const auto& points = found.points68;
    const core::Point2D mouth{(points[62].x + points[66].x) / 2, (points[62].y + points[66].y) / 2};
    openTool(FeatureIndex::Face, Tool::Reshape);
    stroke({mouth.x / width, mouth.y / height}, {mouth.x / width, (mouth.y + 40) / height});
    tap(menu().btnDone());
    settle();
    const Geometry warped = geometryOf();
    ASSERT_NE(warped.upper, found.upper) << "the masks followed the warp";
    ASSERT_GT(warped.points68[57].y - found.points68[57].y, 10) << "the lower lip went down with the drag";
    const auto reshaped = test::pixelBytes(canvas().currentImage());

    tap(menu().btnUndo());
    settle();
    ASSERT_EQ(test::pixelBytes(canvas().currentImage()), original) << "the photo is back";
    expectGeometry(found, "undone");
    EXPECT_FALSE(canvas().photoAsFound()) << "no warp since the faces were found";
    EXPECT_TRUE(lipsOf(found).covered(lipColour("editor_lip_colour_after_reshape_undone.png")));

    tap(menu().btnRedo());
    settle();
    ASSERT_EQ(test::pixelBytes(canvas().currentImage()), reshaped);
    expectGeometry(warped, "redone");
    EXPECT_TRUE(canvas().photoAsFound()) << "the warp since the faces were found is back";
    EXPECT_TRUE(lipsOf(warped).covered(lipColour("editor_lip_colour_after_reshape_redone.png")));
}

// Picking another face while the lip colour's Brightness strip is up: nothing of the editor lies
// over a face's box while the picker shows, and the strip is back once the face chosen has a colour.
TEST_F(EditorDispatch, TheFacePickerShowsEveryFacesBoxWithNothingOverIt) {
    const auto photo = test::facePhoto("2008_002079.jpg");
    ASSERT_TRUE(photo);
    open(photo);
    ASSERT_GT(MaskManager::shared().faceCount(), 1);
    openTool(FeatureIndex::Makeup, Tool::Lip);
    waitForMasks();
    menu().didSelectItem(Tool::Lip, PanelRecord::of(test::redLips()));
    settle();
    const auto& strip = menu().extendedMenubar();
    ASSERT_TRUE(strip && !strip->isHidden()) << "the Brightness strip is up";
    ASSERT_FALSE(shown().btnSwapFaces->isHidden());
    tap(*shown().btnSwapFaces);
    settle();
    ASSERT_TRUE(shown().isFacePickerShown());
    writeScreen("editor_face_picker_over_lip_tool.png");
    const auto faces = container().faceRectsInSuperview();
    const ui::View& root = shown().view();
    const auto onScreen = [&](const ui::View& view) { return view.convertRectTo(view.bounds(), nullptr); };
    const auto overlaps = [](const core::Rect2D& a, const core::Rect2D& b) { return !a.intersection(b).isEmpty(); };
    bool stripOverAFace = false;
    for (const auto& face : faces) {
        const core::Rect2D box = container().superview()->convertRectTo(face, nullptr);
        stripOverAFace = stripOverAFace || overlaps(onScreen(*strip), box);
        for (const auto& view : root.subviews()) {
            if (view.get() == container().superview() || view.get() == &container() || view->isHidden() || view->alpha() == 0)
                continue;
            if (dynamic_cast<FaceSwapContainerView*>(view.get())) continue;  // the picker itself
            EXPECT_FALSE(overlaps(onScreen(*view), box)) << "a view over the box at " << box.midX() << ", " << box.midY();
        }
    }
    EXPECT_TRUE(stripOverAFace) << "a face of this photo lies where the strip stands";
    pickFace(1);
    waitForMasks();
    EXPECT_FALSE(shown().btnMaskEdit->isHidden()) << "the mask button is back with the tool";
    EXPECT_TRUE(strip->isHidden()) << "the face chosen has no colour for the strip to change yet";
    menu().didSelectItem(Tool::Lip, PanelRecord::of(test::redLips()));
    settle();
    EXPECT_FALSE(strip->isHidden()) << "the strip is back with the face's colour";
}
