// Switching tools on the canvas: leaving a tool drops its unapplied edit and shows the kept
// picture, whatever happened before; the reshape pass entered again starts afresh.
#include <algorithm>
#include <functional>

#include "foundation/GPUTuneCreator.hpp"
#include "tests/canvas/CanvasTestSupport.hpp"
#include "tests/platform/filters/FilterTestSupport.hpp"

using namespace pellix;
using Screen = test::CanvasOnScreen<>;

namespace {

bool allZero(const test::Bytes& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

img::ImagePtr grey(std::uint8_t level) { return filters::test::solid(512, 512, {level, level, level, 255}); }

}  // namespace

TEST(CanvasToolSwitch, LeavingAToolShowsTheKeptPictureWithAnEmptyBrushWhateverCameBefore) {
    struct Case {
        const char* name;
        std::function<void(Screen&)> before;
    };
    const auto reshape = [](Screen& s) { s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE); };
    const Case cases[] = {
        {"nothing since the last tool left", [](Screen&) {}},
        {"a tool entered and left untouched", reshape},
        {"a painted stroke", [](Screen& s) { s.canvas->activateTint(), s.stroke({100, 100}, {220, 160}); }},
        {"a reshape stroke", [&](Screen& s) { reshape(s), s.stroke({200, 150}, {260, 170}); }},
        {"a stroke applied, then a tool untouched",
         [&](Screen& s) {
             s.canvas->activateTint();
             s.stroke({300, 300}, {400, 420});
             s.canvas->applyChanges();
             reshape(s);
         }},
        {"adjustments shown", [](Screen& s) { s.canvas->makeAdjustPass(Tune::createTune(0.8f, 0, 1)); }},
        {"another picture shown", [](Screen& s) { s.canvas->showImage(grey(90)); }},
        {"the edited picture changed unseen", [](Screen& s) { s.canvas->drawIntoEditedPicture(grey(40)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(test::portraitImage());
        s.canvas->setZoomScale(2);
        s.canvas->activateTint();
        s.stroke({40, 40}, {90, 60});
        s.canvas->discardChanges();  // the first switch
        c.before(s);
        core::RunLoop::runUntilIdle();
        s.canvas->discardChanges();
        EXPECT_FALSE(s.canvas->hasActiveTool());
        EXPECT_FALSE(s.canvas->pbUndoManager()->canUndo());
        EXPECT_EQ(s.screen(), s.edited()) << "the screen shows the kept picture";
        const auto brush = s.canvas->brushShader();
        EXPECT_TRUE(allZero(test::bytesOf(brush->brushDrawnTexture))) << "no stroke is left to paint through";
        EXPECT_TRUE(allZero(test::bytesOf(brush->brushDrawnTexTemp)));
    }
}

TEST(CanvasToolSwitch, ReshapeEnteredAgainStartsAfreshFromTheKeptPicture) {
    const auto freshStroke = [] {
        Screen fresh(test::portraitImage());
        fresh.canvas->setZoomScale(2);
        fresh.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
        fresh.stroke({300, 300}, {340, 250});
        return fresh.screen();
    };
    Screen s(test::portraitImage());
    s.canvas->setZoomScale(2);
    const auto kept = s.edited();
    s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
    const auto pass = s.canvas->currentBlend;
    s.stroke({200, 150}, {260, 170});
    s.stroke({120, 380}, {150, 330});
    s.canvas->discardChanges();
    ASSERT_EQ(s.screen(), kept);

    s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
    EXPECT_EQ(s.canvas->currentBlend, pass) << "the pass is kept between visits";
    EXPECT_EQ(s.screen(), kept) << "the first frame shows the kept picture";
    s.stroke({300, 300}, {340, 250});
    const auto second = s.screen();
    test::writePng(second, 512, 512, "canvas_reshape_entered_again.png");
    EXPECT_EQ(second, freshStroke()) << "nothing of the discarded strokes is dragged along";
}

TEST(CanvasToolSwitch, AStrokeAcrossLeavingAndReenteringReshapeEndsWithTheSwitch) {
    Screen s(test::portraitImage());
    s.canvas->setZoomScale(2);
    s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
    s.finger.down({200, 200});
    s.finger.move({230, 220});
    s.finger.move({260, 240});
    s.canvas->activateReshape(ReshapeType::REFINE, ReshapeType::RESHAPE_1);
    s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
    const auto afterSwitch = s.screen();
    s.finger.move({300, 300});
    s.finger.up({300, 300});
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(s.screen(), afterSwitch) << "the rest of the stroke drags nothing";
    EXPECT_FALSE(s.canvas->pbUndoManager()->canUndo());
    s.stroke({100, 100}, {140, 130});
    EXPECT_TRUE(s.canvas->pbUndoManager()->canUndo()) << "the next stroke works";
}
