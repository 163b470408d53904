/*
 * Runs the stroke undo manager against a small canvas and compares screen and mask bytes before
 * and after undo and redo. The fixture plays the canvas: a stroke takes a snapshot, stamps and
 * records a segment, draws the tint pass, shows it and registers a step. As the delegate it hands
 * out drawables, picks how a step is restored and logs the calls it gets. The tests cover the
 * limit of twenty steps, which touch records survive a new stroke, and replaying strokes from
 * their records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/PBUndoManager.hpp"
#include "render/TextureDrawShader_Metal.hpp"
#include "tests/render/BrushTestSupport.hpp"
#include "tests/render/TintPass.hpp"
#include "tests/support/Portrait.hpp"

using namespace pellix;
using core::Point2D;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A canvas in miniature around a stroke undo: a piece of the portrait under a tint pass painted
// through the canvas brush, shown on a drawable layer. It is the manager's delegate.
class StrokeUndo : public ::testing::Test, public PBUndoManagerDelegate {
protected:
    // The width splits into 64 + 64 + 22 and the height into 64 + 36, so six tiles cover the
    // canvas and edge tiles are exercised as well.
    static constexpr core::Size2D size{150, 100};  // tiles of 64: the last column and row are partial

    // This runs before the first fixture object exists, so the library is in place when the member
    // initialisers below make the brush and the pass.
    static void SetUpTestSuite() { test::installLibraryWithMaskBlend(); }

    StrokeUndo() {
        auto& resources = RenderingResources::shared();
        // Taking a rectangle of a cv::Mat only gives a view into the same pixels; clone() gives
        // the crop memory of its own.
        cv::Mat crop = test::portraitBitmap().mat()(cv::Rect(180, 200, 150, 100)).clone();
        picture = img::Image::make(img::Bitmap(crop));
        brush->lineBlendMode = LineBlendModeIntensity;
        brush->setBrushOpacity(1);
        brush->setBrushColor(0, 1, 1);
        brush->setBrushScale(24);
        resources.clearTextureWithTexture(brush->brushDrawnTexture);
        resources.clearTextureWithTexture(brush->brushDrawnTexTemp);
        brush->setBrushDrawnTextureIntensity(0.8f);
        // The pass starts from the picture, and that is shown at once, so a drawable already
        // exists when a test first reads the screen.
        drawer->drawWithTexture(resources.getTextureFrom(picture), pass->currentTexture());
        layer->setDrawableSize(150, 100);
        show(pass->currentTexture());
        undo = PBUndoManager::make(picture);
        undo->currentBlend = pass;
        undo->textureShader = drawer;
        undo->brushShader = brush;
        undo->delegate = this;
    }

    // Going through getDrawable() counts the frame and makes it lastDrawable, which screen() and
    // currentSnapshotTexture() read.
    void show(const gpu::TexturePtr& texture) {
        auto drawable = getDrawable();
        drawer->drawWithTexture(texture, drawable->texture(), drawable);
    }
    // As the canvas does it: snapshot, stamp and record, draw the pass, then one step.
    void stroke(Point2D from, Point2D to, const std::string& name) {
        // The snapshot has to come before the stamp, as it holds the picture to go back to.
        undo->recordSnapshot();
        brush->renderLineFromPoint(Point(from), Point(to));
        undo->record({{"from", from}, {"to", to}});
        pass->drawWithTexture(nullptr, brush->brushDrawnTexture);
        show(pass->blenedTexture());
        step(name);
    }
    // A step without segments, as a slider change makes.
    void step(const std::string& name) {
        // Segments recorded since the last step are gathered under this name before the step is
        // registered. With no segments no record is added, but the step can still be undone.
        undo->keepTouchesRecordTrack(name, brush->brushingMode(), true);
        undo->registerUndoAction(name, std::make_shared<support::ZVObject>());
    }
    Bytes screen() const { return test::Pixels(lastDrawable->texture()).bytes(); }
    std::vector<std::string> recordNames() const {
        std::vector<std::string> names;
        for (const auto& record : undo->recordsBacklog) names.push_back(record->action());
        return names;
    }

    // The delegate.
    void undoManagerUndoAction(PBUndoManager&, const std::optional<std::string>& action, const TiledPicturePtr&,
                               double slider) override {
        // The slider is cut to three characters, so 0.6f is logged as 0.6 without the noise of its
        // conversion to double. A missing action shows as a dash.
        calls.push_back("undo " + action.value_or("-") + " " + std::to_string(slider).substr(0, 3));
    }
    void undoManagerRedoAction(PBUndoManager&, const std::optional<std::string>& action, const TiledPicturePtr&,
                               double slider) override {
        calls.push_back("redo " + action.value_or("-") + " " + std::to_string(slider).substr(0, 3));
    }
    void updateUIState(UndoManagerProtocol& manager) override {
        // The suffix tells the buttons: "u" when undo is possible, "r" when redo is, both letters
        // for both, and none when neither is.
        calls.push_back(std::string("ui ") + (manager.canUndo() ? "u" : "") + (manager.canRedo() ? "r" : ""));
    }
    std::shared_ptr<gpu::Drawable> getDrawable() override {
        ++frames;
        return lastDrawable = layer->nextDrawable();
    }
    // Counting frames lets the manager start a frame as the one on screen and write what differs.
    std::shared_ptr<gpu::Drawable> getDrawable(gpu::Region changing) override {
        ++frames;
        // The changing region is passed on only when frames are counted; otherwise the manager
        // gets an ordinary drawable and presentedFrames() has no value.
        return lastDrawable = countsFrames ? layer->nextDrawable(changing) : layer->nextDrawable();
    }
    std::optional<std::uint64_t> presentedFrames() const override { return countsFrames ? std::optional(frames) : std::nullopt; }
    gpu::TexturePtr currentSnapshotTexture() override { return lastDrawable ? lastDrawable->texture() : nullptr; }
    // The answer is read from a field, so a test can change the way of restoring between strokes
    // and undos.
    StrokeUndoRestore restoreStyle(const BaseBlend_Metal&) const override { return style; }

    img::ImagePtr picture;
    std::shared_ptr<LineBrush_Metal> brush = MetalShader::make<LineBrush_Metal>(size, 1.0f);
    std::shared_ptr<test::TintPass> pass = MetalShader::make<test::TintPass>(size);
    std::shared_ptr<TextureDrawShader_Metal> drawer = MetalShader::make<TextureDrawShader_Metal>();
    std::shared_ptr<gpu::DrawableLayer> layer = std::make_shared<gpu::DrawableLayer>();
    std::shared_ptr<gpu::Drawable> lastDrawable;
    std::shared_ptr<PBUndoManager> undo;
    StrokeUndoRestore style = StrokeUndoRestore::mask;
    bool countsFrames = false;
    std::uint64_t frames = 0;
    std::vector<std::string> calls;
};

// The same strokes run once for each way of restoring, and the results must match to the byte, in
// the mask as well as on the screen.
TEST_F(StrokeUndo, TwentyStepsComeBackPixelForPixelAndTheOldestOfTwentyOneIsGone) {
    struct Case {
        const char* what;
        StrokeUndoRestore restore;
        bool countsFrames;
    };
    const Case cases[] = {{"through the mask", StrokeUndoRestore::mask, false},
                          {"by picture", StrokeUndoRestore::picture, false},
                          {"by picture, on the frame on screen", StrokeUndoRestore::picture, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        style = c.restore;
        countsFrames = c.countsFrames;
        undo->clearUndoRedo();
        // Index 0 holds the state before the first stroke and index k the state after stroke k. It
        // is taken anew for each case, so a case is compared with its own start.
        std::vector<Bytes> screens{screen()}, masks{test::Pixels(brush->brushDrawnTexture).bytes()};
        for (int k = 1; k <= 21; ++k) {
            // The strokes climb from (6, 87) for k = 1 to (126, 27) for k = 21, inside the canvas
            // and across several tiles.
            const double x = 6.0 * k, y = 90 - 3.0 * k;
            stroke({x, y}, {x + 9, y - 12}, "stroke " + std::to_string(k));
            screens.push_back(screen());
            masks.push_back(test::Pixels(brush->brushDrawnTexture).bytes());
            // Were two neighbouring screens equal, an undo that does nothing would pass the
            // comparisons below.
            ASSERT_NE(screens[k], screens[k - 1]) << "stroke " << k << " changed nothing";
        }
        // The first undo takes back stroke 21 and must show screens[20]; the twentieth shows
        // screens[1]. The state at index 0 is out of reach, since its step gave way to the
        // twenty-first.
        for (int k = 20; k >= 1; --k) {
            ASSERT_TRUE(undo->canUndo());
            undo->undo();
            EXPECT_EQ(screen(), screens[k]) << "undo back to after stroke " << k;
            EXPECT_EQ(test::Pixels(brush->brushDrawnTexture).bytes(), masks[k]);
        }
        EXPECT_FALSE(undo->canUndo()) << "the first stroke's step was dropped";
        // Stroke 1 is still on the canvas, so the first redo brings back stroke 2.
        for (int k = 2; k <= 21; ++k) {
            undo->redo();
            EXPECT_EQ(screen(), screens[k]) << "redo to after stroke " << k;
            EXPECT_EQ(test::Pixels(brush->brushDrawnTexture).bytes(), masks[k]);
        }
        EXPECT_FALSE(undo->canRedo());
    }
}

TEST_F(StrokeUndo, TheDelegateHearsTheStepThenTheNewButtons) {
    brush->setBrushDrawnTextureIntensity(0.6f);
    stroke({20, 20}, {40, 30}, "A");
    // The intensity changes after the step was registered. Undo must report the 0.6 of the stroke
    // and keep the current 0.3 for the redo to report.
    brush->setBrushDrawnTextureIntensity(0.3f);
    undo->undo();
    undo->redo();
    undo->redo();  // nothing to redo: no call
    // The list starts with the undo: neither registering the step nor changing the intensity calls
    // the delegate.
    EXPECT_EQ(calls, (std::vector<std::string>{"undo A 0.6", "ui r", "redo A 0.3", "ui u"}));
    EXPECT_FLOAT_EQ(brush->getBrushDrawnTextureIntensity(), 0.3f) << "redo brings the later intensity back";
}

TEST_F(StrokeUndo, ANewStrokeEndsOnlyTheRecordsOfStepsThatCanBeRedone) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;  // "s…" strokes, "v…" steps without segments
        int undos;
        std::vector<std::string> kept;
    };
    // Steps and records are not one to one, as a slider step has no record. Undoing "vS" must
    // therefore leave the records of "sA" and "sB" alone, while undoing "sB" and "vS" removes just
    // one record.
    const Case cases[] = {
        {"two strokes undone", {"sA", "sB", "sC"}, 2, {"sA", "sD"}},
        {"a slider step undone after strokes", {"sA", "sB", "vS"}, 1, {"sA", "sB", "sD"}},
        {"a slider step and a stroke undone", {"sA", "vS", "sB"}, 2, {"sA", "sD"}},
        {"nothing undone", {"sA"}, 0, {"sA", "sD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        undo->clearUndoRedo();
        for (const auto& name : c.steps) {
            if (name[0] == 's') stroke({30, 30}, {50, 40}, name);
            else step(name);
        }
        for (int i = 0; i < c.undos; ++i) undo->undo();
        stroke({60, 60}, {70, 70}, "sD");
        EXPECT_EQ(recordNames(), c.kept);
    }
}

TEST_F(StrokeUndo, AStepWithoutSegmentsAddsNoRecord) {
    step("slider");
    EXPECT_TRUE(undo->recordsBacklog.empty());
    EXPECT_TRUE(undo->canUndo());
    EXPECT_FALSE(undo->hasTouchRecords());
    brush->setBrushingMode(BrushingModeErasing);
    stroke({10, 10}, {20, 20}, "erase");
    // An erasing stroke does get a record, but hasTouchRecords() asks for painted ones.
    EXPECT_FALSE(undo->hasTouchRecords()) << "only erasing was recorded";
    brush->setBrushingMode(BrushingModeBrushing);
    stroke({10, 10}, {20, 20}, "paint");
    EXPECT_TRUE(undo->hasTouchRecords());
    EXPECT_EQ(undo->recordsBacklog.back()->brushSize(), brush->getBrushSize());
}

TEST_F(StrokeUndo, ClearingLeavesNothingAndTheMiddleIntensity) {
    stroke({10, 10}, {20, 20}, "A");
    // Undoing first moves the step to the redo side, so the clearing has to empty that side too.
    undo->undo();
    undo->clearUndoRedo();
    EXPECT_FALSE(undo->canUndo());
    EXPECT_FALSE(undo->canRedo());
    EXPECT_EQ(undo->recordedSliderVal, 0.5);
    EXPECT_TRUE(undo->recordsBacklog.empty());
    EXPECT_EQ(undo->recordedSnapshot, nullptr);
}

TEST_F(StrokeUndo, HealStepsReplayAllStrokesButTheUndoneOne) {
    style = StrokeUndoRestore::strokes;
    std::vector<Bytes> masks;
    const Point2D starts[] = {{20, 20}, {60, 50}, {100, 30}};
    for (int k = 0; k < 3; ++k) {
        stroke(starts[k], {starts[k].x + 15, starts[k].y + 10}, "heal " + std::to_string(k));
        masks.push_back(test::Pixels(brush->brushDrawnTexture).bytes());
    }
    // Two of the three records remain for the replay. The mask is compared after
    // drawRecordedBrushStrokes(), which the test calls itself, and must equal masks[1], the state
    // after the second stroke.
    undo->undo();
    ASSERT_TRUE(undo->undoRedoBacklog);
    EXPECT_EQ(undo->undoRedoBacklog->size(), 2u);
    undo->drawRecordedBrushStrokes();
    EXPECT_EQ(test::Pixels(brush->brushDrawnTexture).bytes(), masks[1]) << "the first two strokes stamped again";
    undo->redo();
    undo->drawRecordedBrushStrokes();
    EXPECT_EQ(test::Pixels(brush->brushDrawnTexture).bytes(), masks[2]);
}

TEST_F(StrokeUndo, StampingARecordLeavesTheBrushAsItWas) {
    brush->setBrushingMode(BrushingModeErasing);
    // A scale of 10 gives a reported size of 10, since it is halved for kBrushSize and doubled by
    // getBrushSize(). The stamp below uses 40, so a size that was not put back would show.
    brush->setBrushScale(10);
    const auto touch = support::ZVObject::initWithInfo<Touch>({{"from", Point2D{5, 5}}, {"to", Point2D{30, 30}}});
    undo->renderLocationInfo(*touch, BrushingModeBrushing, 40);
    EXPECT_EQ(brush->brushingMode(), BrushingModeErasing);
    EXPECT_EQ(brush->getBrushSize(), 10);
    // The point lies on the segment from (5, 5) to (30, 30), read at row 83 from the top. Erasing
    // an empty gathering would leave 0 there, so a value above 0 shows the passed mode was used.
    EXPECT_GT(test::Pixels(brush->brushDrawnTexTemp).blue(17, 100 - 17), 0) << "stamped while brushing";
}

TEST(TouchRecord, KeepsItsModeAsAnUnsignedNumber) {
    struct Case {
        std::any given;
        unsigned long mode;
    };
    // Numbers and booleans are converted; a string, even "1", and a value that is not a number
    // give 0.
    const Case cases[] = {{1, 1}, {1.0, 1}, {true, 1}, {0u, 0}, {std::string("1"), 0}, {std::nan(""), 0}};
    for (const Case& c : cases) {
        auto record = TouchRecord::make("a", {}, 1, 10);
        record->updateValue(c.given, "mode");
        EXPECT_EQ(record->mode(), c.mode);
        // any_cast throws unless the stored type is exactly unsigned long, so this checks the type
        // as well as the value.
        EXPECT_EQ(std::any_cast<unsigned long>(record->serializeValue("mode")), c.mode);
    }
}

}  // namespace
