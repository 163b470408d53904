// The eyelash handles of a face record: where they sit and how big they are, which one a touch
// picks, how a drag moves them and their points, keeping and restoring the points, and where the
// eyelash strips lie on the eye points.
#include <gtest/gtest.h>

#include <cmath>

#include "face/FaceData.hpp"
#include "platform/ui/ImageView.hpp"

namespace pellix {
namespace {

using core::Point2D;

// A record whose 65 points are all at (0, 0) but for the six eyelash points.
std::shared_ptr<FaceData> faceWithEyes(Point2D a, Point2D m, Point2D b, Point2D a2, Point2D m2, Point2D b2) {
    auto landmark = std::make_shared<FaceLandMark>();
    for (int i = 0; i < 65; ++i) landmark->addPoint({0, 0});
    const Point2D points[] = {a, m, b, a2, m2, b2};
    for (int i = 0; i < 6; ++i) landmark->setPoint(std::array{8, 10, 12, 16, 18, 20}[i], points[i]);
    return std::make_shared<FaceData>(landmark);
}

std::shared_ptr<FaceData> someFace() { return faceWithEyes({100, 200}, {130, 185}, {160, 200}, {240, 200}, {270, 185}, {300, 200}); }

EyelashModelPtr lash(int width, int height, double apexHeight, double baseWidth) {
    auto model = std::make_shared<EyelashModel>("Natural", 1, 0);
    model->eyelashImage = img::Image::make(img::Bitmap(width, height));
    model->apexHeight = apexHeight;
    model->baseWidth = baseWidth;
    return model;
}

Point2D pointOf(const FaceData& face, int index) { return face.landmark->pointAtIndex(index); }

class EyelashHandles : public ::testing::Test {
protected:
    std::shared_ptr<ui::View> canvas = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {400, 300}});
    std::shared_ptr<FaceData> face = someFace();
    const std::vector<std::shared_ptr<ui::View>>& handles() const { return *face->eyeLashEditingControlView; }
    void drag(Point2D from, Point2D to) {
        face->selectEyelashControl(from);
        face->moveSelectedEyelashControl(to);
        face->endEyelashControlTouch();
    }
};

TEST_F(EyelashHandles, SixHandlesSitOnTheEyelashPointsAtOneSizeOnTheScreen) {
    face->addEyelashControlViews(*canvas, 2);
    ASSERT_EQ(handles().size(), 6u);
    EXPECT_EQ(canvas->subviews().size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto& handle = *handles()[i];
        EXPECT_EQ(handle.superview(), canvas.get());
        EXPECT_EQ(handle.center(), pointOf(*face, face->eyeLashLandMarkPointIndexs[i]));
        EXPECT_EQ(handle.transform(), core::Affine::scale(0.5, 0.5));
        EXPECT_DOUBLE_EQ(handle.frame().width(), 5);  // 10 on the screen at zoom 2
        const bool apex = i == 1 || i == 4;
        EXPECT_EQ(dynamic_cast<const ui::ImageView&>(handle).image() != nullptr, apex) << "the apexes show the arrows";
        EXPECT_EQ(handle.backgroundColor().has_value(), !apex) << "the corners are purple dots";
    }
    face->scaleEyelashControlViews(4);
    EXPECT_DOUBLE_EQ(handles()[0]->frame().width(), 2.5);
    face->scaleEyelashControlViews(0);  // not a zoom: as at 1
    EXPECT_DOUBLE_EQ(handles()[0]->frame().width(), 10);

    // Added again, the old handles go.
    face->addEyelashControlViews(*canvas, 1);
    EXPECT_EQ(canvas->subviews().size(), 6u);
    face->removeEyelashControlViews();
    EXPECT_TRUE(canvas->subviews().empty());
    EXPECT_FALSE(face->eyeLashEditingControlView);
}

TEST_F(EyelashHandles, ATouchPicksTheFirstHandleWithinAHandlesWidth) {
    face->addEyelashControlViews(*canvas, 1);
    // Handle 0 is the 10 × 10 frame around (100, 200): its right edge is at 105.
    struct Case {
        Point2D touch;
        std::optional<int> picked;
    };
    const Case cases[] = {
        {{114, 200}, 0},  // 9 right of the edge
        {{115, 200}, std::nullopt},  // 10 right of it: the far edge is outside
        {{85, 185}, 0},  // the near corner of the reach
        {{270, 170}, 4},
        {{300, 210}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.touch.x);
        face->endEyelashControlTouch();
        face->selectEyelashControl(c.touch);
        EXPECT_EQ(face->touchActiveViewIndex, c.picked);
    }
    // A miss keeps the handle picked before.
    face->selectEyelashControl({130, 185});
    face->selectEyelashControl({20, 20});
    EXPECT_EQ(face->touchActiveViewIndex, 1);
}

TEST_F(EyelashHandles, DraggingMovesTheHandleAndItsPointApexesOnlyUpAndDown) {
    face->addEyelashControlViews(*canvas, 1);
    drag({270, 185}, {290, 195});  // the second apex, sideways and down
    EXPECT_EQ(pointOf(*face, 18), (Point2D{270, 195}));
    EXPECT_EQ(handles()[4]->center(), (Point2D{270, 195}));
    drag({240, 200}, {236, 207});  // the second eye's inner corner follows the finger
    EXPECT_EQ(pointOf(*face, 16), (Point2D{236, 207}));
    EXPECT_EQ(handles()[3]->center(), (Point2D{236, 207}));

    // Dragged off the picture, a handle stops at its edge.
    drag({100, 200}, {-50, 1e6});
    EXPECT_EQ(pointOf(*face, 8), (Point2D{0, 300}));
    drag({160, 200}, {NAN, 10});  // not a position: nothing moves
    EXPECT_EQ(pointOf(*face, 12), (Point2D{160, 200}));

    // Before any pick and after the touch ended, a move does nothing.
    const auto before = face->landmark->landmarkPoint();
    face->moveSelectedEyelashControl({50, 50});
    EXPECT_EQ(face->landmark->landmarkPoint(), before);
}

TEST_F(EyelashHandles, WithoutHandlesAPickedApexStillMovesOnlyUpAndDown) {
    face->addEyelashControlViews(*canvas, 1);
    face->selectEyelashControl({130, 185});
    face->removeEyelashControlViews();
    face->moveSelectedEyelashControl({150, 170});
    EXPECT_EQ(pointOf(*face, 10), (Point2D{130, 170}));
}

TEST_F(EyelashHandles, RestoringPutsTheStoredPointsBackExactly) {
    face->restoreEyelashPoints();  // nothing stored: nothing changes
    EXPECT_EQ(pointOf(*face, 8), (Point2D{100, 200}));
    face->storeEyelashPoints();
    ASSERT_EQ(face->storedEyelashPoints.size(), 6u);
    face->addEyelashControlViews(*canvas, 1);
    drag({100, 200}, {93.25, 211.5});
    drag({300, 200}, {310, 190});
    face->restoreEyelashPoints();
    EXPECT_EQ(pointOf(*face, 8), (Point2D{100, 200}));
    EXPECT_EQ(pointOf(*face, 20), (Point2D{300, 200}));
    EXPECT_EQ(handles()[0]->center(), (Point2D{100, 200}));

    drag({100, 200}, {90, 205});
    face->clearStoredEyelashPoints();
    face->restoreEyelashPoints();
    EXPECT_EQ(pointOf(*face, 8), (Point2D{90, 205})) << "the edit is kept";
}

TEST_F(EyelashHandles, ARecordWithoutPointsGetsNoHandles) {
    const auto bare = std::make_shared<FaceData>(nullptr);
    bare->addEyelashControlViews(*canvas, 1);
    bare->storeEyelashPoints();
    bare->selectEyelashControl({0, 0});
    bare->moveSelectedEyelashControl({1, 1});
    EXPECT_FALSE(bare->eyeLashEditingControlView);
    EXPECT_TRUE(canvas->subviews().empty());
}

TEST(EyelashStrips, StripsSitOnTheCornersAndTurnWithThem) {
    const auto model = lash(480, 200, 200, 480);  // the picture's own size: it spans corner to corner
    const double w = 400, h = 400;
    const auto X = [&](double x) { return static_cast<float>(2 * x / w - 1); };
    const auto Y = [&](double y) { return static_cast<float>(1 - 2 * y / h); };
    struct Case {
        const char* name;
        Point2D a, m, b;
        bool right;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"level, first eye", {100, 200}, {150, 180}, {200, 200}, true,
         {X(100), Y(180), X(100), Y(200), X(150), Y(180), X(150), Y(200), X(200), Y(180), X(200), Y(200)}},
        {"level, second eye", {100, 200}, {150, 180}, {200, 200}, false,
         {X(100), Y(180), X(100), Y(200), X(150), Y(180), X(150), Y(200), X(200), Y(180), X(200), Y(200)}},
        // Tilted by 90°: the strip stands on the corner it is seated on.
        {"tilted, first eye", {200, 100}, {220, 150}, {200, 200}, true,
         {X(220), Y(100), X(200), Y(100), X(220), Y(150), X(200), Y(150), X(220), Y(200), X(200), Y(200)}},
        // Corners on one point: a strip of no area on that point, never a division by nothing.
        {"corners together", {120, 90}, {130, 80}, {120, 90}, true,
         {X(120), Y(90), X(120), Y(90), X(120), Y(90), X(120), Y(90), X(120), Y(90), X(120), Y(90)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto face = faceWithEyes(c.a, c.m, c.b, c.a, c.m, c.b);
        const auto vertices = face->eyelashVertices(c.right, *model, w, h);
        ASSERT_EQ(vertices.size(), 12u);
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(vertices[i], c.expected[i], 1e-5) << "value " << i;
    }
    // On a photo taller than wide a tilted strip keeps its shape: its lid line runs from corner to
    // corner and its top stands square to it, as high as the apex asks.
    {
        const double tall = 800;
        const Point2D a{100, 200}, b{200, 230}, m{150, 195};
        const auto face = faceWithEyes(a, m, b, a, m, b);
        for (const bool right : {true, false}) {
            SCOPED_TRACE(right ? "first eye" : "second eye");
            const auto v = face->eyelashVertices(right, *model, w, tall);
            const auto at = [&](int i) { return Point2D{(v[2 * i] + 1) / 2 * w, (1 - v[2 * i + 1]) / 2 * tall}; };
            EXPECT_NEAR(at(1).x, a.x, 1e-3);
            EXPECT_NEAR(at(1).y, a.y, 1e-3);
            EXPECT_NEAR(at(5).x, b.x, 1e-3);
            EXPECT_NEAR(at(5).y, b.y, 1e-3);
            const double d = std::hypot(b.x - a.x, b.y - a.y);
            const double apex = ((a.y - m.y) * (b.x - a.x) - (a.x - m.x) * (b.y - a.y)) / d;
            for (int k = 0; k < 3; ++k) {
                const Point2D top = at(2 * k), bottom = at(2 * k + 1);
                EXPECT_NEAR(std::hypot(top.x - bottom.x, top.y - bottom.y), apex, 1e-2) << "the measure is the picture's height";
                EXPECT_NEAR((top.x - bottom.x) * (b.x - a.x) + (top.y - bottom.y) * (b.y - a.y), 0, 1e-2) << "square";
            }
        }
    }
    // A picture twice as wide as its corners' distance reaches past the far corner.
    const auto face = faceWithEyes({100, 200}, {150, 180}, {200, 200}, {}, {}, {});
    const auto wide = face->eyelashVertices(true, *lash(480, 200, 100, 240), w, h);
    EXPECT_NEAR(wide[0], X(0), 1e-5);
    EXPECT_NEAR(wide[1], Y(160), 1e-5);
}

TEST(EyelashStripsDeathTest, AnItemWithoutItsPictureIsACallersMistake) {
    auto model = lash(10, 10, 5, 10);
    model->eyelashImage = nullptr;
    EXPECT_DEATH(someFace()->eyelashVertices(true, *model, 100, 100), "eyelash picture");
}

}  // namespace
}  // namespace pellix
