// Switching tools on the canvas: leaving a tool drops its unapplied edit and shows the kept
// picture, whatever happened before; the reshape pass entered again starts afresh.
#include <algorithm>
#include <functional>

#include "foundation/GPUTuneCreator.hpp"
#include "tests/canvas/CanvasTestSupport.hpp"

using namespace pellix;
using test::CanvasOnScreen;

namespace {

// A canvas that can also change its edited picture without showing it, as a tool's end may.
class SwitchCanvas : public test::TestCanvas {
public:
    using TestCanvas::TestCanvas;
    static std::shared_ptr<SwitchCanvas> make(core::Rect2D frame) {
        auto canvas = std::make_shared<SwitchCanvas>(frame);
        canvas->setUpLayer();
        return canvas;
    }
    void drawIntoEditedPicture(const img::ImagePtr& picture) { draw(resources.getTextureFrom(picture), currentModifiedTexture); }
};

using Screen = CanvasOnScreen<SwitchCanvas>;

bool allZero(const test::Bytes& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

img::ImagePtr flatPicture(int width, int height, std::uint8_t grey) {
    img::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) std::fill_n(bitmap.row(y), width * 4, grey);
    return img::Image::make(std::move(bitmap));
}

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
        {"another picture shown", [](Screen& s) { s.canvas->showImage(flatPicture(512, 512, 90)); }},
        {"the edited picture changed unseen", [](Screen& s) { s.canvas->drawIntoEditedPicture(flatPicture(512, 512, 40)); }},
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
        EXPECT_TRUE(allZero(test::bytesOf(s.canvas->brushShader()->brushDrawnTexture))) << "no stroke is left to paint through";
        EXPECT_TRUE(allZero(test::bytesOf(s.canvas->brushShader()->brushDrawnTexTemp)));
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
