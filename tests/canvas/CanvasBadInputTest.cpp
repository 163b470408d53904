/*
 * Drives the editing canvas with input it cannot use: a picture without pixels, positions off the
 * picture or not numbers, slider values out of range, undo with no steps, and a tool change under
 * a pressed finger. Each test puts a canvas on screen, works it by finger or by direct calls, and
 * compares the shown bytes with the edited picture or an earlier snapshot. Where touches are sent
 * by hand, the run loop is drained before the result is read. The undo manager and the recorded
 * events show whether a step was really made.
 */
#include <cmath>

#include "canvas/SliderNotifications.hpp"
#include "tests/canvas/CanvasTestSupport.hpp"

using namespace pellix;
using core::Point2D;
using test::CanvasOnScreen;

TEST(CanvasBadInput, APictureWithoutPixelsLoadsNothingAndEveryRequestDoesNothing) {
    const auto empty = img::Image::make(img::Bitmap());
    // The recorder is made before the canvas, so an event posted while the empty picture loads
    // would fail the last check too.
    test::CanvasEvents events;
    CanvasOnScreen s(empty);
    EXPECT_FALSE(s.canvas->hasPicture());
    EXPECT_EQ(s.canvas->brushShader(), nullptr);
    auto& center = core::NotificationCenter::defaultCenter();
    center.post(kMenuBarSliderDidBeginSliding);
    s.canvas->setSliderValue(0.5);
    center.post(kMenuBarSliderDidEndSliding);
    s.canvas->setZoomScale(2);
    s.canvas->undo();
    s.canvas->redo();
    s.canvas->applyChanges();
    s.canvas->discardChanges();
    s.finger.drag({0, 0}, {10, 10});
    core::RunLoop::runUntilIdle();
    EXPECT_FALSE(s.canvas->hasChanges());
    EXPECT_EQ(s.canvas->currentImage(), empty);
    EXPECT_EQ(s.canvas->drawingMode(), BrushingModeBrushing);
    EXPECT_TRUE(events.names.empty());
}

TEST(CanvasBadInput, AOnePixelPictureTakesAStrokeAndItsUndo) {
    img::Bitmap pixel(1, 1);
    pixel.mat().setTo(cv::Scalar(20, 120, 220, 255));
    CanvasOnScreen s(img::Image::make(std::move(pixel)));
    s.canvas->setZoomScale(1);
    s.canvas->activateTint();
    const auto before = s.screen();
    // One pixel of four channels is four bytes; any other size would make the comparisons below
    // meaningless.
    ASSERT_EQ(before.size(), 4u);
    s.finger.tap({0.5, 0.5});
    core::RunLoop::runUntilIdle();
    const auto stroked = s.screen();
    EXPECT_NE(stroked, before);
    s.canvas->undo();
    EXPECT_EQ(s.screen(), before);
    s.canvas->redo();
    EXPECT_EQ(s.screen(), stroked);
    s.canvas->applyChanges();
    EXPECT_EQ(s.edited(), stroked);
}

TEST(CanvasBadInput, TouchesLeavingTheCanvasOrNotNumbersDrawOnlyInside) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->setZoomScale(4);
    s.canvas->activateTint();
    // The stroke begins 80 pixels inside the corner box checked below, and the zoom of 4 keeps the
    // brush small enough for its paint to stay in that box.
    s.finger.down({480, 480});
    s.finger.move({600, 700});                   // beyond the canvas
    s.finger.move({std::nan(""), 200});          // not a number
    s.finger.move({-50, std::nan("")});
    s.finger.move({490, 470});
    s.finger.up({490, 470});
    core::RunLoop::runUntilIdle();
    EXPECT_TRUE(s.canvas->pbUndoManager()->canUndo());
    // One bad coordinate is enough to spoil a point, so both ends of each recorded segment are
    // checked on both axes.
    for (const auto& record : s.canvas->pbUndoManager()->recordsBacklog)
        for (const auto& touch : record->touches())
            for (const Point2D p : {touch->from(), touch->to()})
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "no segment of a position that is no number";
    const auto before = s.edited();
    const auto d = test::difference(s.screen(), before, 512, {400, 400, 512, 512});
    // Without this check, a stroke that drew nothing would pass the next line as 0 equal to 0.
    EXPECT_GT(d.total, 0);
    EXPECT_EQ(d.inside, d.total);
}

TEST(CanvasBadInput, SliderValuesOutsideTheRangeAreKeptInsideItAndNonNumbersIgnored) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->activateTint();
    s.stroke({100, 100}, {200, 200});
    const auto brush = s.canvas->brushShader();
    struct Case {
        double value;
        float intensity;
    };
    // The order matters, because an ignored value leaves the previous one standing: -3 is held at
    // -1, NaN and infinity then keep that -1, and 0.25 shows the slider still works afterwards.
    // Infinity is ignored, not held at 1.
    const Case cases[] = {{0.5, 0.5f}, {7, 1}, {-3, -1}, {std::nan(""), -1}, {INFINITY, -1}, {0.25, 0.25f}};
    for (const Case& c : cases) {
        s.canvas->setSliderValue(c.value);
        EXPECT_EQ(brush->getBrushDrawnTextureIntensity(), c.intensity) << c.value;
    }
}

TEST(CanvasBadInput, UndoAndRedoWithNothingDoNothing) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->activateTint();
    const auto before = s.screen();
    // Recording starts after the tool is chosen, so only updates from the steps below are counted.
    test::CanvasEvents events;
    s.canvas->undo();
    s.canvas->redo();
    EXPECT_EQ(s.screen(), before);
    EXPECT_TRUE(events.updates.empty());
    s.stroke({10, 10}, {40, 40});
    s.canvas->undo();
    // This undo and the second redo find nothing left and must add no update, which leaves 1 + 2 +
    // 2.
    s.canvas->undo();
    s.canvas->redo();
    s.canvas->redo();
    // The step's update, then for its undo and its redo each the step's own and the buttons'.
    EXPECT_EQ(events.updates.size(), 5u);
}

TEST(CanvasBadInput, AToolChangeInTheMiddleOfAStrokeEndsTheStroke) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->activateTint();
    test::CanvasEvents events;
    s.finger.down({100, 100});
    s.finger.move({150, 150});
    s.canvas->activateTint({0, 0.8f, 0, 1});
    // Draws the new tool's state now, so that the snapshot is a fair base for the comparison after
    // the finger moves on.
    s.canvas->renderCurrentBlend();
    const auto afterChange = s.screen();
    s.finger.move({250, 250});
    s.finger.up({250, 250});
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(s.screen(), afterChange) << "the new tool does not take the old stroke's rest";
    EXPECT_FALSE(s.canvas->pbUndoManager()->canUndo());
    // The touch ends once, with the tool change; lifting the finger later posts no second end.
    EXPECT_EQ(events.names, (std::vector<std::string>{MetalCanvasView::MetalCanvasViewTouchStarted,
                                                      MetalCanvasView::MetalCanvasViewTouchEnded}));
    s.stroke({300, 300}, {350, 350});
    EXPECT_TRUE(s.canvas->pbUndoManager()->canUndo()) << "the next stroke works";

    s.finger.down({100, 300});
    s.finger.move({120, 320});
    // Discarding under a pressed finger also drops the step of the finished stroke above, so
    // nothing can be undone at the end.
    s.canvas->discardChanges();
    s.finger.move({140, 340});
    s.finger.up({140, 340});
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(s.screen(), s.edited());
    EXPECT_FALSE(s.canvas->pbUndoManager()->canUndo());
}
