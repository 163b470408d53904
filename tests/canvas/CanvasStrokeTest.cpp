/*
 * Drives a canvas in a test window with simulated finger strokes and compares the picture on the
 * screen, the edited picture and the undo history. A stroke shows on the screen at once, but the
 * edited picture takes it in when the changes are applied; discarding returns both to the last
 * applied state. The undo step of a stroke is due in a later turn of the run loop, so tests that
 * use the finger directly run the loop before they look at the history, unless the gap itself is
 * under test. An event recorder is created at the moment from which notifications should count.
 */
#include <algorithm>
#include <cmath>

#include "platform/ui/Application.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/Screen.hpp"
#include "tests/canvas/CanvasTestSupport.hpp"

using namespace pellix;
using core::Point2D;
using test::CanvasOnScreen;
using test::difference;

namespace {

test::Bytes portraitBytes() { return test::bytesOf(test::portraitBitmap()); }

// std::count gives a signed number; returning it as std::size_t lets callers compare it with
// unsigned literals such as 1u.
std::size_t count(const std::vector<std::string>& names, const std::string& name) {
    return std::count(names.begin(), names.end(), name);
}

}  // namespace

// The event recorder has to exist before the canvas, because the picture is loaded and its
// notification posted while the window is being set up.
TEST(Canvas, LoadsThePictureAtItsFirstLayoutOnly) {
    test::CanvasEvents events;
    CanvasOnScreen s(test::portraitImage());
    EXPECT_EQ(s.edited(), portraitBytes());
    EXPECT_EQ(s.screen(), portraitBytes());
    EXPECT_EQ(test::bytesOf(s.canvas->originalTexture), portraitBytes());
    EXPECT_EQ(count(events.names, MetalCanvasView::MetalCanvasViewImageRendered), 1u);

    // The opacity serves as a marker: a forced second layout that set the brush up again would put
    // another value in its place.
    s.canvas->brushShader()->setBrushOpacity(0.5f);
    s.canvas->setNeedsLayout();
    s.window->layoutIfNeeded();
    EXPECT_EQ(count(events.names, MetalCanvasView::MetalCanvasViewImageRendered), 1u) << "no second load";
    EXPECT_EQ(s.canvas->brushShader()->kBrushOpacity, 0.5f) << "nor a second brush set-up";
}

TEST(Canvas, TheWindowShowsTheFrameTheCanvasPresentedLast) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->activateTint();
    s.stroke({100, 100}, {200, 200});
    // Rendering at scale 1 gives one window pixel for each canvas pixel, which the byte comparison
    // below depends on.
    const auto shown = ui::Compositor::render(*s.window, 1, true);
    ASSERT_TRUE(shown);
    test::Bytes windowBytes;
    // Copies row by row, taking width × 4 bytes from each, so the result is tightly packed like
    // the screen bytes whatever the spacing between rows.
    for (int y = 0; y < shown->height(); ++y) windowBytes.insert(windowBytes.end(), shown->row(y), shown->row(y) + shown->width() * 4);
    EXPECT_EQ(windowBytes, s.screen());
    // Pixel (150, 150) lies on the diagonal stroke, so a snapshot read from a frame without the
    // paint would differ here. In the packed screen bytes its blue value is at (150 × 512 + 150) ×
    // 4 = 307800.
    EXPECT_EQ(s.canvas->currentSnapshot()->pixels()->row(150)[150 * 4], s.screen()[(150 * 512 + 150) * 4])
        << "the snapshot reads the frame on the screen";
}

TEST(Canvas, TheBrushFollowsTheZoom) {
    // The device profile is shared by the whole process, so it is saved here and put back before
    // the test ends. The checks in between are EXPECTs, which do not return early and skip the
    // restoring.
    const ui::DeviceProfile saved = ui::Device::current().profile();
    ui::DeviceProfile profile = saved;
    profile.screenSize = {400, 800};
    profile.idiom = ui::UserInterfaceIdiom::phone;
    ui::Device::current().applyProfile(profile);
    struct Case {
        double zoom;
        // At zoom 2 the formula gives 0.2 × 1000 × 400 / 2000 = 40, halved to 20. Zoom 0 and NaN
        // yield no finite quotient, and both must end at 100.
        float brushSize;
    };
    // 0.2 × 1000 × 400 / (1000 × zoom), halved into the dab side.
    const Case cases[] = {{2, 20}, {1, 40}, {0, 100}, {std::nan(""), 100}};
    CanvasOnScreen s(img::Image::make(img::Bitmap(1000, 8)));
    for (const Case& c : cases) {
        s.canvas->setZoomScale(c.zoom);
        EXPECT_EQ(s.canvas->brushShader()->kBrushSize, c.brushSize) << c.zoom;
    }
    profile.idiom = ui::UserInterfaceIdiom::pad;
    ui::Device::current().applyProfile(profile);
    // The loop ended on NaN, so zoom 1 is set again: the 20 expected here compares with the 40 of
    // the phone at the same zoom and screen size.
    s.canvas->setZoomScale(1);
    EXPECT_EQ(s.canvas->brushShader()->kBrushSize, 20) << "a tablet's brush is half as large";
    ui::Device::current().applyProfile(saved);

    auto unloaded = MetalCanvasView::make({{0, 0}, {10, 10}});
    unloaded->setZoomScale(3);
    EXPECT_EQ(unloaded->zoomScale(), 3) << "without a picture the zoom is only kept";
}

TEST(CanvasStrokes, ApplyChangesOnlyWhereTheFingerWentAndDiscardChangesNothing) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->setZoomScale(1);
    s.canvas->activateTint();
    const auto before = s.edited();
    s.stroke({100, 100}, {220, 160});
    test::writePng(s.screen(), 512, 512, "canvas_tint_stroke.png");
    EXPECT_EQ(s.edited(), before) << "a stroke shows; it is not applied yet";
    // The paint reaches past the finger's path, so the box around the stroke's two ends is widened
    // by one brush size on each side. When the count inside the box equals the total, no pixel
    // outside it has changed.
    const int brush = int(s.canvas->brushShader()->kBrushSize);
    const std::array<int, 4> around{100 - brush, 100 - brush, 220 + brush, 160 + brush};
    auto shown = difference(s.screen(), before, 512, around);
    EXPECT_GT(shown.total, 3000);
    EXPECT_EQ(shown.inside, shown.total) << "only under the stroke";

    s.canvas->applyChanges();
    const auto applied = s.edited();
    const auto changed = difference(applied, before, 512, around);
    EXPECT_EQ(changed.total, shown.total);
    EXPECT_EQ(changed.inside, changed.total);
    EXPECT_FALSE(s.canvas->hasActiveTool());
    EXPECT_FALSE(s.canvas->pbUndoManager()->canUndo());

    // Applying ended the tool, so a new one is activated before the next stroke.
    s.canvas->activateTint({0, 0.8f, 0, 1});
    s.stroke({300, 300}, {400, 420});
    // Makes sure there is something to discard; without a visible stroke the comparisons after it
    // would pass even if discarding did nothing.
    EXPECT_NE(s.screen(), applied);
    s.canvas->discardChanges();
    EXPECT_EQ(s.edited(), applied);
    EXPECT_EQ(s.screen(), applied);
    EXPECT_FALSE(s.canvas->hasActiveTool());
    EXPECT_FALSE(s.canvas->pbUndoManager()->canUndo());
}

TEST(CanvasStrokes, UndoAndRedoReturnPixelForPixelAndTheTwentyFirstStepDropsTheOldest) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->setZoomScale(4);  // a small brush, so each stroke changes its own pixels
    s.canvas->activateTint();
    // Entry 0 is the screen before any stroke and entry k the screen after stroke k, so undo and
    // redo can be checked by index.
    std::vector<test::Bytes> screens{s.screen()};
    for (int k = 1; k <= 21; ++k) {
        // Each stroke starts 20 to the right of and 15 below the one before. The last, k = 21,
        // runs from (420, 355) to (450, 375) and still lies inside the 512-pixel picture.
        const double x = 20.0 * k, y = 40.0 + 15 * k;
        s.stroke({x, y}, {x + 30, y + 20});
        screens.push_back(s.screen());
        // Neighbouring screens must differ, or an undo that did nothing could pass for a correct
        // one.
        ASSERT_NE(screens[k], screens[k - 1]);
    }
    // The history holds 20 steps. The first undo takes stroke 21 away and shows entry 20; the
    // twentieth shows entry 1, where stroke 1 stays for good because its step was dropped.
    for (int k = 20; k >= 1; --k) {
        s.canvas->undo();
        ASSERT_EQ(s.screen(), screens[k]) << "after " << 21 - k << " undos";
    }
    EXPECT_FALSE(s.canvas->pbUndoManager()->canUndo()) << "the first stroke's step is gone";
    // Starts at 2 because stroke 1 was never undone: the first redo brings back stroke 2.
    for (int k = 2; k <= 21; ++k) {
        s.canvas->redo();
        ASSERT_EQ(s.screen(), screens[k]) << "redo to stroke " << k;
    }
    // Undo part of the way, then apply: the edited picture is the state undone to.
    for (int i = 0; i < 5; ++i) s.canvas->undo();
    // The redos ended at stroke 21, so five undos lead to entry 16. Applying has to keep that
    // state and not the newest one.
    s.canvas->applyChanges();
    EXPECT_EQ(s.edited(), screens[16]);
}

TEST(CanvasStrokes, TheEditorHearsEachStepAndEachUndo) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->activateTint();
    // Set before the stroke so that 0.7 is stored with its step. The change to 0.3 before the undo
    // then tells the stored value from the current one.
    s.canvas->brushShader()->setBrushDrawnTextureIntensity(0.7f);
    test::CanvasEvents events;
    s.stroke({50, 50}, {90, 80});
    ASSERT_EQ(events.updates.size(), 1u);
    EXPECT_TRUE(events.updates[0].canUndo);
    EXPECT_FALSE(events.updates[0].canRedo);
    EXPECT_FALSE(events.updates[0].intensity);
    EXPECT_EQ(events.names, (std::vector<std::string>{MetalCanvasView::MetalCanvasViewTouchStarted,
                                                      MetalCanvasView::MetalCanvasViewTouchEnded, "update"}));

    // Read before the undo, while the step is still on top of the undo side; the update sent by
    // the undo must carry the same name. A UUID in text form is 32 hexadecimal digits and 4
    // hyphens.
    const std::string step = s.canvas->canvasUndoManager().undoActionName();
    EXPECT_EQ(step.size(), 36u) << "a UUID";
    events.clear();
    s.canvas->brushShader()->setBrushDrawnTextureIntensity(0.3f);
    s.canvas->undo();
    ASSERT_GE(events.updates.size(), 1u);
    const auto& undone = events.updates.front();
    EXPECT_FALSE(undone.canUndo);
    EXPECT_TRUE(undone.canRedo);
    // A missing intensity turns into -1 and fails the comparison, where reading an empty optional
    // would be undefined.
    EXPECT_FLOAT_EQ(undone.intensity.value_or(-1), 0.7f) << "the intensity stored with the step";
    EXPECT_EQ(undone.action, step);

    events.clear();
    // The first argument decides whether an update is posted at all; with false the intensity is
    // dropped as well.
    s.canvas->postUndoRedoUpdate(false, 0.4f);
    EXPECT_TRUE(events.updates.empty());
    s.canvas->postUndoRedoUpdate(true, 0.4f);
    ASSERT_EQ(events.updates.size(), 1u);
    EXPECT_FLOAT_EQ(*events.updates[0].intensity, 0.4f);
}

TEST(CanvasStrokes, ATapStampsOnceWhereTheFingerWent) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->setZoomScale(4);
    s.canvas->activateTint();
    s.finger.tap({50, 60});
    core::RunLoop::runUntilIdle();
    const test::Pixels mask(s.canvas->brushShader()->brushDrawnTexture);
    EXPECT_GT(mask.blue(50, 60), 0);
    // Three brush sizes below the tap is well clear of a single dab, so paint there would mean
    // that more than one was stamped.
    EXPECT_EQ(mask.blue(50, 60 + 3 * int(s.canvas->brushShader()->kBrushSize)), 0);
    const auto& records = s.canvas->pbUndoManager()->recordsBacklog;
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0]->touches().size(), 1u);
    // The screen point (50, 60) is recorded as (50, 452), since records measure y upwards in the
    // 512-pixel picture.
    EXPECT_EQ(records[0]->touches()[0]->to(), (Point2D{50, 512 - 60})) << "y from the bottom";
    EXPECT_TRUE(s.canvas->pbUndoManager()->canUndo());
}

// The end of the touch is still announced, so listeners can close what they opened at its start,
// but no undo step follows.
TEST(CanvasStrokes, ACancelledStrokeEndsWithoutAStep) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->activateTint();
    test::CanvasEvents events;
    s.finger.down({40, 40});
    s.finger.move({60, 60});
    s.finger.cancel({60, 60});
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(count(events.names, MetalCanvasView::MetalCanvasViewTouchEnded), 1u);
    EXPECT_FALSE(s.canvas->pbUndoManager()->canUndo());
    EXPECT_NE(s.canvas->pbUndoManager()->recordedSnapshot, nullptr) << "the snapshot of the start stays";
}

TEST(CanvasStrokes, TouchesTheHostTakesNeverReachTheCanvas) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->activateTint();
    const auto before = s.screen();
    s.host->takesTouches = true;
    s.host->accessories = true;
    test::CanvasEvents events;
    s.stroke({100, 100}, {200, 200});
    EXPECT_EQ(s.screen(), before);
    EXPECT_TRUE(events.names.empty());
    // No stroke was made and there is nothing to undo, so the answer cannot come from the history
    // alone.
    EXPECT_TRUE(s.canvas->hasChanges()) << "the accessories layer counts as a change";
    EXPECT_FALSE(s.canvas->pbUndoManager()->canUndo());
}

TEST(CanvasStrokes, AnApplyInTheTurnOfTheStrokeKeepsTheStroke) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->activateTint();
    const auto before = s.edited();
    s.finger.drag({100, 100}, {200, 200});  // the step's turn has not come yet
    s.canvas->applyChanges();
    EXPECT_NE(s.edited(), before);
    EXPECT_FALSE(s.canvas->hasActiveTool());
    // Gives a step left waiting by the drag its chance to arrive; one that outlived the apply
    // would show up in the next check.
    core::RunLoop::runUntilIdle();
    EXPECT_FALSE(s.canvas->pbUndoManager()->canUndo()) << "no step of the applied tool comes later";

    s.canvas->activateTint();
    s.finger.drag({300, 300}, {350, 350});
    const auto stroked = s.screen();
    s.canvas->undo();  // undoes this stroke, not an older state
    // The step has not been registered when undo is called, so undo must take in the waiting
    // stroke first. The screen then equals the edited picture, which already holds the applied
    // first stroke.
    EXPECT_EQ(s.screen(), s.edited());
    s.canvas->redo();
    EXPECT_EQ(s.screen(), stroked);
}

TEST(CanvasStrokes, TheEndOfTheAppClearsTheHistory) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->activateTint();
    s.stroke({100, 100}, {200, 200});
    // The loop is not run after the post, so the history has to be empty by the time the call
    // returns.
    core::NotificationCenter::defaultCenter().post(ui::applicationWillTerminateNotification);
    EXPECT_FALSE(s.canvas->pbUndoManager()->canUndo());
    EXPECT_FALSE(s.canvas->pbUndoManager()->canRedo());
}

TEST(CanvasStrokes, ErasingTakesThePaintAwayAndIsRecordedAsErasing) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->setZoomScale(3);
    s.canvas->activateTint();
    const auto before = s.screen();
    s.stroke({100, 200}, {300, 200});
    // The box covers the whole picture, so the total counts changed pixels wherever they lie.
    const int painted = difference(s.screen(), before, 512, {0, 0, 512, 512}).total;
    ASSERT_GT(painted, 1000);
    s.canvas->setEraseMode(true);
    EXPECT_EQ(s.canvas->drawingMode(), BrushingModeErasing);
    // Follows the same path as the paint, so the eraser's dabs fall where the brush's did.
    s.stroke({100, 200}, {300, 200});
    EXPECT_EQ(s.canvas->pbUndoManager()->recordsBacklog.back()->mode(), unsigned(BrushingModeErasing));
    // The soft edges of the dabs leave a faint trace, nothing more.
    const auto left = difference(s.screen(), before, 512, {0, 0, 512, 512}, 40);
    EXPECT_LT(left.total, painted / 4) << "the paint is gone after erasing over it";
    s.canvas->setEraseMode(false);
    EXPECT_EQ(s.canvas->drawingMode(), BrushingModeBrushing);
}

TEST(CanvasColorBrush, TakesOverFromTheCurrentToolAndPaintsBlueOnlyUnderTheStroke) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->setZoomScale(2);
    const auto before = s.edited();
    s.canvas->activateColorBrush();
    EXPECT_FALSE(s.canvas->hasActiveTool()) << "no tool to take over from";

    // The colour brush needs a current tool to take over from, so reshape is activated first; the
    // same is done again after the apply below, which leaves no tool active.
    s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
    s.canvas->activateColorBrush();
    ASSERT_NE(s.canvas->currentBlend, nullptr);
    EXPECT_EQ(s.canvas->currentBlend, s.canvas->colorBlend());
    EXPECT_EQ(s.canvas->brushShader()->getBrushDrawnTextureIntensity(), 0.2f);
    EXPECT_EQ(s.screen(), before) << "nothing painted yet";

    s.stroke({100, 100}, {220, 160});
    const auto first = s.screen();
    const int brush = int(s.canvas->brushShader()->kBrushSize);
    const std::array<int, 4> around{100 - brush, 100 - brush, 220 + brush, 160 + brush};
    const auto shown = difference(first, before, 512, around);
    EXPECT_GT(shown.total, 2000);
    EXPECT_EQ(shown.inside, shown.total) << "only under the stroke";
    // Pixel (160, 130) is the midpoint of the stroke from (100, 100) to (220, 160). Its bytes
    // start at (130 × 512 + 160) × 4 = 266880 with blue first and red two further on.
    const std::size_t middle = (130 * 512 + 160) * 4;
    EXPECT_GT(first[middle], before[middle]) << "bluer";
    EXPECT_LT(first[middle + 2], before[middle + 2]) << "less red";

    s.canvas->activateColorBrush();
    EXPECT_TRUE(s.canvas->pbUndoManager()->canUndo()) << "asking again keeps the strokes";
    s.stroke({300, 300}, {380, 420});
    const auto second = s.screen();
    s.canvas->undo();
    EXPECT_EQ(s.screen(), first);
    s.canvas->redo();
    EXPECT_EQ(s.screen(), second);
    s.canvas->setEraseMode(true);
    EXPECT_EQ(s.canvas->drawingMode(), BrushingModeErasing);
    s.canvas->setEraseMode(false);

    s.canvas->applyChanges();
    EXPECT_EQ(s.edited(), second);
    EXPECT_FALSE(s.canvas->hasActiveTool());

    s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
    s.canvas->activateColorBrush();
    EXPECT_FALSE(s.canvas->pbUndoManager()->canUndo()) << "a new visit starts without steps";
    s.stroke({40, 400}, {200, 480});
    ASSERT_NE(s.screen(), second);
    // Discarding returns to the picture applied on the visit before, not to the portrait as it was
    // loaded.
    s.canvas->discardChanges();
    EXPECT_EQ(s.edited(), second);
    EXPECT_EQ(s.screen(), second);
}
