// The face tools on the canvas: the four face-reshape passes with their memory of values per face
// and feature, and the finger-driven reshape and refine passes, on real photos.
#include "foundation/ToolItem.hpp"
#include "tests/canvas/CanvasTestSupport.hpp"

using namespace pellix;
using test::CanvasOnScreen;

namespace {

// Loaded once and shared by later calls. A failed load gives null, which the caller has to test
// before using the photo.
img::ImagePtr twoFaces() {
    static const img::ImagePtr photo = [] {
        auto loaded = img::Image::load(test::dataPath("faces/2008_001009.jpg"));
        return loaded ? *loaded : nullptr;
    }();
    return photo;
}

// Runs both ways from zero, so that a feature can be slid to 1 and to -1; the smile's tune in the
// tests below begins at 0 instead.
TunePtr centred() { return Tune::createTuneForFace1(0, -1, 1, 0, -100, 100); }

// The box of a face's landmark points, widened by a margin (picture pixels, top-left origin).
std::array<int, 4> around(int face, int margin) {
    // Works only after the faces have been analysed, and only for an index below the face count,
    // since the result is used without a null check.
    const auto& points = MaskManager::shared().faceData(face)->landmark->landmarkPoint();
    // The limits start the wrong way round, so the first point replaces all four of them.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& p : points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {int(x0) - margin, int(y0) - margin, int(x1) + margin, int(y1) + margin};
}

}  // namespace

TEST(CanvasFaceTools, EachFacePassReshapesOnlyTheFaceAndIsAppliedOrDiscarded) {
    // The analysis goes into the shared mask manager, from which the face index and the landmark
    // box used below are taken, so it runs before the canvas is made.
    test::analyseFaces(test::portraitImage());
    ASSERT_EQ(MaskManager::shared().faceCount(), 1);
    struct Case {
        const char* name;
        std::function<void(MetalCanvasView&)> activate;
        double value;
    };
    const Case cases[] = {
        {"eyes_size", [](MetalCanvasView& c) { c.activateEyesBlend(EyesBlendFeature::size, centred()); }, 1},
        {"nose_width", [](MetalCanvasView& c) { c.activateNoseBlend(NoseBlendFeature::width, centred()); }, 1},
        {"lips_height", [](MetalCanvasView& c) { c.activateLipBlend(LipBlendFeature::height, centred()); }, 1},
        {"face_jaw", [](MetalCanvasView& c) { c.activateFaceBlend(FaceBlendFeature::jaw, centred()); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasOnScreen s(test::portraitImage());
        s.canvas->selectFace(0, false);
        const auto before = s.edited();
        c.activate(*s.canvas);
        test::slide(*s.canvas, c.value);
        const auto shown = s.screen();
        test::writePng(shown, 512, 512, std::string("canvas_face_") + c.name + ".png");
        const auto changed = test::difference(shown, before, 512, around(0, 40));
        // Makes sure the slide did something visible, as the next check would also hold for an
        // unchanged picture.
        EXPECT_GT(changed.total, 200);
        EXPECT_EQ(changed.inside, changed.total) << "only around the face";
        s.canvas->applyChanges();
        EXPECT_EQ(s.edited(), shown);

        // The second visit slides the other way and is discarded. It must fall back to the result
        // applied just before, not to the picture as loaded, both in the edited picture and on
        // screen.
        c.activate(*s.canvas);
        test::slide(*s.canvas, -c.value);
        EXPECT_NE(s.screen(), shown);
        s.canvas->discardChanges();
        EXPECT_EQ(s.edited(), shown);
        EXPECT_EQ(s.screen(), shown);
    }
}

TEST(CanvasFaceTools, UndoOfASlideShowsThePreviousValueAndRedoTheNext) {
    test::analyseFaces(test::portraitImage());
    CanvasOnScreen s(test::portraitImage());
    s.canvas->selectFace(0, false);
    const auto before = s.screen();
    s.canvas->activateFaceBlend(FaceBlendFeature::smile, Tune::createTuneForFace1(0, 0, 1, 0, 0, 100));
    test::slide(*s.canvas, 0.5);
    const auto half = s.screen();
    test::slide(*s.canvas, 0.8);
    const auto most = s.screen();
    ASSERT_NE(half, before);
    ASSERT_NE(most, half);

    test::CanvasEvents events;
    s.canvas->undo();
    ASSERT_FALSE(events.updates.empty());
    // The first update after the undo carries the value to show on the slider. A missing value
    // becomes -1, which this tune cannot produce, so it fails the check.
    EXPECT_FLOAT_EQ(events.updates.front().intensity.value_or(-1), 0.5f);
    // The memory moves back along with the picture; if it did not, the next slide would start from
    // a value no longer shown.
    EXPECT_FLOAT_EQ(s.canvas->faceReshapeMemory.last().slider, 0.5f);
    EXPECT_EQ(s.screen(), half);
    s.canvas->undo();
    EXPECT_EQ(s.screen(), before);
    events.clear();
    s.canvas->redo();
    s.canvas->redo();
    // Each redo posts two updates, its own step's and the buttons', so index 2 is the first update
    // of the second redo.
    EXPECT_FLOAT_EQ(events.updates[2].intensity.value_or(-1), 0.8f);
    EXPECT_EQ(s.screen(), most);
}

TEST(CanvasFaceTools, FeaturesKeepTheirValuesWithinTheToolAndStartAtZeroInANewVisit) {
    test::analyseFaces(test::portraitImage());
    CanvasOnScreen s(test::portraitImage());
    s.canvas->selectFace(0, false);
    EXPECT_EQ(s.canvas->storedSliderValue(0, 0), 0) << "nothing stored yet";
    const auto smile = Tune::createTuneForFace1(0, 0, 1, 0, 0, 100);
    s.canvas->activateFaceBlend(FaceBlendFeature::smile, smile);
    test::slide(*s.canvas, 0.5);
    test::CanvasEvents events;
    s.canvas->activateFaceBlend(FaceBlendFeature::width, centred());
    // Changing the feature inside the same tool posts exactly one update, which sets the slider to
    // the new feature's value.
    ASSERT_EQ(events.updates.size(), 1u);
    EXPECT_FLOAT_EQ(*events.updates[0].intensity, 0) << "the width shows its own value";
    test::slide(*s.canvas, 0.3);
    // The pass holds the smile at a quarter of the slider, 0.5 * 0.25 = 0.125, and keeps it while
    // the width is being slid.
    EXPECT_FLOAT_EQ(s.canvas->faceBlend()->sliderValueSmile(), 0.5f * 0.25f) << "the smile stays";
    EXPECT_FLOAT_EQ(s.canvas->sliderList[0], 0.5f);
    EXPECT_FLOAT_EQ(s.canvas->sliderList[1], 0.3f);

    s.canvas->activateFaceBlend(FaceBlendFeature::smile, smile);
    EXPECT_FLOAT_EQ(*events.updates.back().intensity, 0.5f) << "back on the smile";

    // Another tool, then the face tool again: a fresh memory.
    s.canvas->activateEyesBlend(EyesBlendFeature::size, centred());
    events.clear();
    s.canvas->activateFaceBlend(FaceBlendFeature::width, centred());
    EXPECT_FLOAT_EQ(*events.updates.back().intensity, 0);
    // The new visit also begins without steps in the memory, so an undo cannot bring back values
    // from the earlier one.
    EXPECT_EQ(s.canvas->faceReshapeMemory.undoCount(), 0u);
}

TEST(CanvasFaceTools, ValuesAreRememberedPerFaceOnATwoFacePhoto) {
    const auto photo = twoFaces();
    ASSERT_NE(photo, nullptr);
    test::analyseFaces(photo);
    ASSERT_EQ(MaskManager::shared().faceCount(), 2);
    CanvasOnScreen s(photo);
    const int width = int(photo->size().width);
    const auto before = s.edited();
    s.canvas->selectFace(0, false);
    s.canvas->activateEyesBlend(EyesBlendFeature::size, centred());
    test::slide(*s.canvas, 1);
    const auto firstFace = s.screen();
    const auto face0 = around(0, 30), face1 = around(1, 30);
    // Looks only inside the second face's box, to show that selecting one face limits the change
    // to it.
    EXPECT_EQ(test::difference(firstFace, before, width, face1).inside, 0) << "the other face is untouched";

    test::CanvasEvents events;
    s.canvas->selectFace(1, true);
    EXPECT_FLOAT_EQ(*events.updates.back().intensity, 0) << "the second face has its own value";
    // On a change of face, the picture so far becomes the base for the next pass. Without that,
    // sliding the second face would redraw from a picture lacking the first one's change.
    EXPECT_EQ(test::bytesOf(s.canvas->glimoraCurrentTexture), firstFace) << "the first face baked into the base";
    test::slide(*s.canvas, -1);
    const auto bothFaces = s.screen();
    test::writePng(bothFaces, width, int(photo->size().height), "canvas_two_faces_eyes.png");
    // Measured against the picture with the first face already changed, so that only the second
    // slide's effect is counted.
    const auto second = test::difference(bothFaces, firstFace, width, face1);
    EXPECT_GT(second.total, 50);
    EXPECT_EQ(second.inside, second.total) << "the second face changed, over the first one's change";
    EXPECT_GT(test::difference(bothFaces, before, width, face0).inside, 50) << "the first face keeps its change";

    s.canvas->selectFace(0, true);
    EXPECT_FLOAT_EQ(*events.updates.back().intensity, 1);
    s.canvas->selectFace(1, true);
    EXPECT_FLOAT_EQ(*events.updates.back().intensity, -1);

    // Undo of the second face's change shows the value the face had before it, and the picture.
    events.clear();
    s.canvas->undo();
    // Here -1 is a real slider value, so a missing one is read as -2 to keep the two apart.
    EXPECT_FLOAT_EQ(events.updates.front().intensity.value_or(-2), 0);
    EXPECT_EQ(s.screen(), firstFace);
    s.canvas->redo();
    EXPECT_EQ(s.screen(), bothFaces);
    s.canvas->applyChanges();
    EXPECT_EQ(s.edited(), bothFaces);

    s.canvas->selectFace(7, true);  // no such face
    // An index without a face is ignored and the selection stays where it was.
    EXPECT_EQ(s.canvas->currentFaceIndex, 1);
    const auto zoom = s.canvas->zoomRectForFace(0);
    // The margin was taken off one side and added to the other, so it cancels out and this is the
    // middle of the landmarks.
    EXPECT_TRUE(zoom.contains({double(face0[0] + face0[2]) / 2, double(face0[1] + face0[3]) / 2}));
    // With the flag set, index 0 gives the rectangle of face 1.
    EXPECT_EQ(s.canvas->zoomRectForFace(0, true), s.canvas->zoomRectForFace(1));
    // An unknown face yields an empty rectangle, which a caller can test for.
    EXPECT_TRUE(s.canvas->zoomRectForFace(7).isEmpty());
}

TEST(CanvasFaceTools, AFingerOnAFaceToolPaintsNothing) {
    test::analyseFaces(test::portraitImage());
    CanvasOnScreen s(test::portraitImage());
    s.canvas->selectFace(0, false);
    s.canvas->activateNoseBlend(NoseBlendFeature::size, centred());
    test::slide(*s.canvas, 0.6);
    const auto shown = s.screen();
    s.stroke({200, 200}, {300, 260});
    EXPECT_EQ(s.screen(), shown);
    EXPECT_TRUE(s.canvas->pbUndoManager()->recordsBacklog.empty());
    // One undo takes back the slide. If the finger's stroke had been recorded too, a step would
    // still be left.
    s.canvas->undo();
    EXPECT_FALSE(s.canvas->pbUndoManager()->canUndo()) << "only the slide was a step";
}

TEST(CanvasFaceTools, AnUndoFromBeforeTheToolLeavesTheMemoryAsItIs) {
    test::analyseFaces(test::portraitImage());
    CanvasOnScreen s(test::portraitImage());
    s.canvas->activateTint();
    s.stroke({20, 20}, {60, 60});
    const auto stroked = s.screen();
    s.canvas->selectFace(0, false);
    s.canvas->activateLipBlend(LipBlendFeature::size, centred());
    test::CanvasEvents events;
    s.canvas->undo();  // the tint stroke's step: nothing of the lips to go back to
    ASSERT_FALSE(events.updates.empty());
    // The undone step belongs to the tint, so the lips have no earlier value and the slider is
    // sent 0. Their memory must not lose or gain a step through it.
    EXPECT_FLOAT_EQ(events.updates.front().intensity.value_or(-1), 0);
    EXPECT_EQ(s.canvas->faceReshapeMemory.undoCount(), 0u);
    s.canvas->redo();
    EXPECT_EQ(s.screen(), stroked);
}

TEST(CanvasReshape, AStrokeDragsThePictureOnlyUnderTheBrushAndComesBackByUndo) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->setZoomScale(2);
    s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
    // Kept to compare identities: asking for the active tool again must return the same pass,
    // because a new one would drop the work done in it.
    const auto pass = s.canvas->currentBlend;
    s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
    EXPECT_EQ(s.canvas->currentBlend, pass) << "asked twice, made once";
    const auto before = s.edited();
    s.canvas->applyChanges();
    EXPECT_EQ(s.canvas->currentBlend, pass) << "nothing to apply before a stroke";
    EXPECT_EQ(s.edited(), before);

    s.stroke({200, 150}, {260, 170});
    const auto dragged = s.screen();
    test::writePng(dragged, 512, 512, "canvas_reshape_stroke.png");
    // The drag reaches 3.5 brush sizes around the finger.
    const float reach = 3.5f * s.canvas->brushShader()->getBrushSize() + 2;
    const auto changed = test::difference(dragged, before, 512,
                                          {int(200 - reach), int(150 - reach), int(260 + reach), int(170 + reach)});
    EXPECT_GT(changed.total, 300);
    EXPECT_EQ(changed.inside, changed.total);
    s.stroke({300, 300}, {280, 340});
    const auto twice = s.screen();
    s.canvas->undo();
    EXPECT_EQ(s.screen(), dragged);
    s.canvas->undo();
    EXPECT_EQ(s.screen(), before);
    s.canvas->redo();
    s.canvas->redo();
    EXPECT_EQ(s.screen(), twice);

    // The refine tool starts from the reshape's last result.
    s.canvas->activateReshape(ReshapeType::REFINE, ReshapeType::RESHAPE_1);
    EXPECT_EQ(s.canvas->currentBlend, s.canvas->refineBlend());
    EXPECT_EQ(test::bytesOf(s.canvas->refineBlend()->currentTexture()), twice);
    // Fixes this picture as the applied one; the reset and the discard further down both return to
    // it and not to the loaded photo.
    s.canvas->applyChanges();
    EXPECT_EQ(s.edited(), twice) << "applied as it was";

    // Reset is a step of its own: undo brings the reshaped picture back, redo the reset, and the
    // steps before it stay.
    s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
    s.stroke({100, 100}, {140, 120});
    const auto reshapedAgain = s.screen();
    ASSERT_NE(reshapedAgain, twice);
    s.stroke({320, 320}, {300, 360});
    const auto thrice = s.screen();
    s.canvas->resetReshape();
    EXPECT_EQ(s.screen(), twice);
    EXPECT_EQ(s.canvas->currentBlend, s.canvas->reshapeBlend());
    // The screen equals the applied picture again, yet there are changes, because the reset can
    // still be undone.
    ASSERT_TRUE(s.canvas->hasChanges());
    s.canvas->undo();
    EXPECT_EQ(s.screen(), thrice);
    s.canvas->undo();
    EXPECT_EQ(s.screen(), reshapedAgain);
    // Two redos, one for the second stroke and one for the reset, so the history survives being
    // walked back past the reset.
    s.canvas->redo();
    s.canvas->redo();
    EXPECT_EQ(s.screen(), twice);
    s.canvas->undo();
    s.stroke({150, 300}, {180, 320});
    // If the pass still worked from the reset picture, the two earlier strokes would vanish and
    // show up as differences outside this box.
    const auto after = test::difference(s.screen(), thrice, 512,
                                        {int(150 - reach), int(300 - reach), int(180 + reach), int(320 + reach)});
    EXPECT_GT(after.total, 0);
    EXPECT_EQ(after.inside, after.total) << "a stroke after undoing the reset reshapes what is shown";
    // Drops all steps since the last apply at once, the strokes on both sides of the reset
    // included.
    s.canvas->discardChanges();
    EXPECT_EQ(s.edited(), twice);
}
