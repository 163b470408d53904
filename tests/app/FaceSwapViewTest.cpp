// The face picker on its own: the dimming with the faces cut out, the outlines, and which face a
// tap picks.
#include <gtest/gtest.h>

#include "app/FaceSwapView.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/Compositor.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;
using core::Rect2D;

namespace {

// Sets up a 200 by 200 window holding the picker and records what it announces: a tap made with
// `finger` comes back as a notification, which adds to `picked` or `missed`. The observers write
// through `this`, so a Picker must stay where it was built while they are registered.
struct Picker {
    Picker() : window(ui::test::makeWindow(200, 200)), finger(*window) {
        container = FaceSwapContainerView::loadFromNib(window->bounds());
        window->addSubview(container);
        picks = core::NotificationCenter::defaultCenter().addObserver(
            FaceSwapView::faceSelectedNotification, [this](const core::Notification& n) {
                // A notification without an int under the index key adds nothing, so it shows up
                // as a pick missing from `picked`.
                if (const int* index = n.value<int>(FaceSwapView::faceIndexKey)) picked.push_back(*index);
            });
        misses = core::NotificationCenter::defaultCenter().addObserver(
            FaceSwapView::faceSelectionCancelledNotification, [this](const core::Notification&) { ++missed; });
    }
    FaceSwapView& face() const { return *container->faceSwapView.lock(); }
    // The picker's pixel (B, G, R, A) at a point.
    cv::Vec4b pixel(core::Point2D p) const {
        // At scale 1 a point and a pixel coincide, so tests can use the coordinates of the face
        // rects directly. Each call renders afresh and so sees the latest state.
        const auto drawn = ui::Compositor::render(*container, 1);
        return drawn->mat().at<cv::Vec4b>(static_cast<int>(p.y), static_cast<int>(p.x));
    }

    std::shared_ptr<ui::Window> window;
    ui::test::Finger finger;
    std::shared_ptr<FaceSwapContainerView> container;
    std::vector<int> picked;
    int missed = 0;
    std::shared_ptr<core::ObserverToken> picks, misses;
};

}  // namespace

// 40 / 8 = 5 and 80 / 8 = 10, just at the limit; 300 / 8 = 37.5 is held to 10. The height of 60
// plays no part.
TEST(FaceSwapView, CornersAreAnEighthOfTheWidthUpToTenPoints) {
    EXPECT_DOUBLE_EQ(FaceSwapView::cornerRadius({{0, 0}, {40, 60}}), 5);
    EXPECT_DOUBLE_EQ(FaceSwapView::cornerRadius({{0, 0}, {80, 60}}), 10);
    EXPECT_DOUBLE_EQ(FaceSwapView::cornerRadius({{0, 0}, {300, 60}}), 10);
}

TEST(FaceSwapView, DimsEverythingButTheFacesAndOutlinesTheCurrentOneBrighter) {
    Picker p;
    p.container->setFaceRects({Rect2D{{20, 20}, {60, 60}}, Rect2D{{120, 100}, {60, 60}}});
    p.face().currentFaceIndex = 1;
    p.container->redraw();
    const auto drawn = ui::Compositor::render(*p.container, 1);
    ASSERT_TRUE(drawn);
    img::Image::make(*drawn)->writePNG(test::outputPath("face-swap-view.png"));
    // 0.8 of 255 is 204.
    EXPECT_NEAR(p.pixel({5, 190})[3], 204, 2) << "black at 0.8 outside the faces";
    EXPECT_EQ(p.pixel({50, 50})[3], 0) << "cleared inside a face";
    EXPECT_EQ(p.pixel({150, 130})[3], 0);
    // Both points lie midway along the top edge of their face: x = 20 + 60 / 2 = 50 at y = 20, and
    // x = 120 + 60 / 2 = 150 at y = 100.
    EXPECT_GT(p.pixel({150, 100})[2], p.pixel({50, 20})[2]) << "the current face's outline is the brighter";
}

TEST(FaceSwapView, ATapPicksTheFirstFaceHoldingItAndAMissAsksToLeaveWithoutAFace) {
    Picker p;
    p.finger.tap({100, 100});
    EXPECT_TRUE(p.picked.empty());
    EXPECT_EQ(p.missed, 1) << "no faces: a tap is a way out";
    // The faces span 20 to 120 and 60 to 160 both ways, so they overlap from 60 to 120: (90, 90)
    // picks index 0, and (150, 150) is in the second alone.
    p.container->setFaceRects({Rect2D{{20, 20}, {100, 100}}, Rect2D{{60, 60}, {100, 100}}});
    p.finger.tap({90, 90});  // inside both
    p.finger.tap({150, 150});
    p.finger.tap({190, 5});  // outside every face, under the instruction line
    EXPECT_EQ(p.picked, (std::vector<int>{0, 1}));
    // One miss from before there were faces, one from the tap at (190, 5).
    EXPECT_EQ(p.missed, 2);
    // The miss that came last leaves the current face as the tap before it set it.
    EXPECT_EQ(p.face().currentFaceIndex, 1);
}

// The instruction stands whole in the space it is given, at its top unless a face is there and
// not at its bottom.
TEST(FaceSwapView, ThePickerSaysHowToPickAFaceAndHowToLeaveClearOfTheFaces) {
    Picker p;
    const auto label = p.container->instructionLabel.lock();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), FaceSwapContainerView::instructionText);
    const Rect2D space{{0, 30}, {200, 160}};
    const struct {
        const char* name;
        std::vector<Rect2D> faces;
        bool atTop;
    } cases[] = {{"no face", {}, true},
                 {"a face at the top", {Rect2D{{60, 40}, {60, 30}}}, false},
                 {"a face at the bottom", {Rect2D{{60, 160}, {60, 20}}}, true},
                 {"faces at both", {Rect2D{{60, 40}, {60, 30}}, Rect2D{{60, 160}, {60, 20}}}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p.container->setFaceRects(c.faces);
        p.container->placeInstruction(space);
        const Rect2D f = label->frame();
        EXPECT_GE(f.height(), label->sizeThatFits({f.width(), 0}).height) << "the text is cut";
        EXPECT_TRUE(f.minY() >= space.minY() && f.maxY() <= space.maxY() && f.minX() >= 0 && f.maxX() <= 200)
            << "outside its space";
        // The label counts as at the top when the gap above it is smaller than the gap below;
        // equal gaps count as not at the top.
        EXPECT_EQ(f.minY() - space.minY() < space.maxY() - f.maxY(), c.atTop);
    }
    const auto drawn = ui::Compositor::render(*p.container, 1);
    // The frame is the one left by the last case, with faces at both ends.
    const Rect2D f = label->frame();
    cv::Mat red;
    // Channel 2 is red, to which the black dimming adds nothing.
    cv::extractChannel(drawn->mat()(cv::Rect(int(f.minX()), int(f.minY()), int(f.width()), int(f.height()))), red, 2);
    EXPECT_GT(cv::countNonZero(red > 128), 20) << "white text over the dimming";
}
