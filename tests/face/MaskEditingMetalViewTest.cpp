/*
 * Drives the mask drawing surface with simulated touches and checks the masks and frames that come
 * out. A test lays a surface over a position-coded picture with up to two given masks, drags or
 * taps a finger on it, then reads back the edited masks or the presented frame. Expected masks go
 * through the same 1024 × 1024 redraw as the given ones, and expected frames come from the overlay
 * drawer, so resampling does not count as a change. The surface is as large as the picture, so
 * finger positions, surface points and picture pixels are the same numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "face/OverlayDrawer.hpp"
#include "tests/face/MaskEditingTestSupport.hpp"

using namespace pellix;
using core::Point2D;
using core::Rect2D;
using test::Finger;

namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr double kSide = MaskEditingMetalView::maskSide;

// The first mask is white over a band on the left half, the second over the same band on the
// right half; strokes run along the band's middle.
img::ImagePtr leftBand() { return test::maskWithWhite(kWidth, kHeight, {{0, 0.45}, {0.5, 0.1}}); }
img::ImagePtr rightBand() { return test::maskWithWhite(kWidth, kHeight, {{0.5, 0.45}, {0.5, 0.1}}); }

// Mask pixels that differ from the expected mask outside a rectangle of picture points.
int changesOutside(const img::Image& mask, const img::Bitmap& expected, Rect2D allowed) {
    // Both bitmaps must have the same size, since positions in one index the other directly.
    const img::Bitmap& b = *mask.pixels();
    int changed = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            // Tests the pixel's centre: mask pixel 512 of 1024 lies at 512.5 / 1024 × 400, about
            // 200.2 points.
            const Point2D at{(x + 0.5) / b.width() * kWidth, (y + 0.5) / b.height() * kHeight};
            if (allowed.contains(at)) continue;
            if (std::memcmp(b.row(y) + 4 * x, expected.row(y) + 4 * x, 4) != 0) ++changed;
        }
    return changed;
}

// The picture with the mask tinted as the overlay drawer draws it.
img::Bitmap referenceOverlay(const img::ImagePtr& picture, const img::ImagePtr& mask) {
    auto& r = RenderingResources::shared();
    const auto target = r.getTextureOf(picture->size());
    // The tint has to match the colour the surface itself uses; if that changes, change it here
    // too or the frame comparisons fail.
    OverlayDrawer({1, 0, 0, 0.5f}).draw(r.getTextureFrom(picture), r.getTextureFrom(mask), target);
    return test::readBack(target);
}

}  // namespace

TEST(MaskEditingSurface, StrokesChangeOnlyTheBrushedAreaOfTheActiveMask) {
    struct Case {
        const char* name;
        MaskDrawer::OperationType mode;
        bool firstActive;
        double changedFrom, changedTo;  // the stretch of the stroke (fractions of the width) whose value flips
        int expected;
    };
    // Each stretch starts with the opposite value: the first mask is black from 0.6 to 0.8, where
    // it is painted, and white from 0.3 to 0.45, where it is erased. No stretch starts before 0.3,
    // because that is x = 120, where the stroke begins to paint.
    const Case cases[] = {
        {"painting the first mask", MaskDrawer::OperationType::draw, true, 0.6, 0.8, 255},
        {"erasing the first mask", MaskDrawer::OperationType::remove, true, 0.3, 0.45, 0},
        {"painting the second mask", MaskDrawer::OperationType::draw, false, 0.3, 0.45, 255},
        {"erasing the second mask", MaskDrawer::OperationType::remove, false, 0.6, 0.8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SurfaceInWindow s(test::positionPicture(kWidth, kHeight), leftBand(), rightBand());
        s.surface->isActivatedMask1 = c.firstActive;
        s.surface->setDrawingMode(c.mode);
        // Eight steps over 320 points move the finger 40 points at a time, at y = 150, the middle
        // of both bands.
        Finger(*s.window).drag({40, 150}, {360, 150}, 8);

        const auto [first, second] = s.masks();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->size(), (core::Size2D{kSide, kSide}));
        const img::ImagePtr& edited = c.firstActive ? first : second;
        const img::ImagePtr& other = c.firstActive ? second : first;
        for (double x = c.changedFrom; x <= c.changedTo; x += 0.05) EXPECT_EQ(test::greyAt(*edited, x, 0.5), c.expected) << x;
        // The pan begins at x = 80 and paints from its first move on, at x = 120: nothing changes
        // beyond the brush (20 points around the line from there to x = 360), nor in the other mask.
        const Rect2D brushed{{120 - 22, 150 - 22}, {240 + 44, 44}};
        // The default brush of 40 allows changes from x = 98 to 382 and y = 128 to 172, two points
        // of slack on each side.
        EXPECT_EQ(changesOutside(*edited, test::asEdited(c.firstActive ? leftBand() : rightBand()), brushed), 0);
        EXPECT_EQ(test::differingPixels(*other->pixels(), test::asEdited(c.firstActive ? rightBand() : leftBand()), 0), 0);
    }
}

TEST(MaskEditingSurface, TheBrushWorksAboveTheFingerAndATapOnlyMovesTheCircles) {
    for (const float offset : {0.0f, 60.0f}) {
        SCOPED_TRACE(offset);
        test::SurfaceInWindow s(test::positionPicture(kWidth, kHeight), nullptr, nullptr, 30, offset);
        Finger finger(*s.window);
        finger.tap({200, 220});
        // With an offset of 60 the brush works at y = 160 while the finger is at 220, so the mask
        // is probed there.
        EXPECT_EQ(test::greyAt(*s.masks().first, 0.5, (220 - offset) / kHeight), 0) << "a tap paints nothing";
        EXPECT_EQ(s.surface->brushCircleView->center(), (Point2D{200, 220 - offset}));
        EXPECT_EQ(s.surface->offsetCircleView->center(), (Point2D{200, 220})) << "the finger circle stays under the finger";
        // The circle is drawn at 0.7 of the brush size, here 21 points for a brush of 30.
        EXPECT_DOUBLE_EQ(s.surface->brushCircleView->bounds().width(), 30 * 0.7);

        finger.drag({100, 220}, {300, 220}, 5);
        const auto painted = s.masks().first;
        EXPECT_EQ(test::greyAt(*painted, 0.5, (220 - offset) / kHeight), 255);
        // Without an offset both probes fall on the same painted row, so this holds for the raised
        // brush only. There the paint runs along y = 160 and a brush of 30 reaches about 175, well
        // short of 220.
        if (offset > 0) {
            EXPECT_EQ(test::greyAt(*painted, 0.5, 220.0 / kHeight), 0) << "nothing under the finger";
        }
        EXPECT_EQ(s.surface->brushCircleView->center(), (Point2D{300, 220 - offset}));
    }
}

TEST(MaskEditingSurface, ReadBackAndResetGiveTheMasksItWasGiven) {
    test::SurfaceInWindow s(test::positionPicture(kWidth, kHeight), leftBand(), nullptr);
    Finger finger(*s.window);
    finger.drag({40, 60}, {360, 60}, 6);
    s.surface->isActivatedMask1 = false;
    // The switch itself involves no touch, so a frame with the second mask is asked for by hand
    // before the next stroke.
    s.surface->draw();
    finger.drag({40, 250}, {360, 250}, 6);
    EXPECT_EQ(test::greyAt(*s.masks().second, 0.5, 250.0 / kHeight), 255);

    // The second mask is active here, so the first must come back without being the active one.
    s.surface->reset();
    const auto [first, second] = s.masks();
    EXPECT_EQ(test::differingPixels(*first->pixels(), test::asEdited(leftBand()), 0), 0);
    // A mask never given keeps its strokes.
    EXPECT_EQ(test::greyAt(*second, 0.5, 250.0 / kHeight), 255);

    test::SurfaceInWindow fresh(test::positionPicture(kWidth, kHeight), leftBand(), nullptr);
    const img::Bitmap black = *fresh.masks().second->pixels();
    EXPECT_EQ(black.width(), kSide);
    // Reshaping to one channel counts bytes instead of pixels: a count of 1024 × 1024 means one
    // set byte in four, and the next check pins it to an alpha of 255.
    EXPECT_EQ(cv::countNonZero(black.mat().reshape(1) != 0), kSide * kSide) << "only the alpha bytes are set";
    EXPECT_EQ(cv::norm(black.mat(), cv::Mat(black.mat().size(), CV_8UC4, cv::Scalar(0, 0, 0, 255)), cv::NORM_INF), 0);

    // This view is never put into a window or laid out, so its masks do not exist yet even though
    // it has a picture.
    MaskEditingMetalView unlaid({{0, 0}, {kWidth, kHeight}});
    unlaid.image = test::positionPicture(kWidth, kHeight);
    const auto [none1, none2] = unlaid.editedMasks();
    EXPECT_FALSE(none1 || none2) << "before the first layout there is nothing to read";
}

TEST(MaskEditingSurface, ShowsThePictureWithTheActiveMaskTintedAfterEveryStroke) {
    const auto picture = test::positionPicture(kWidth, kHeight);
    test::SurfaceInWindow s(picture, leftBand(), rightBand(), 50);
    Finger finger(*s.window);
    // The layer shows two frames in turn: each must hold every stroke so far.
    const auto showsTheActiveMask = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto [first, second] = s.masks();
        // The reference is built from the masks as read back, so this checks that the frame agrees
        // with the masks; whether the strokes landed correctly is left to the other tests. Two
        // levels of rounding are allowed per byte.
        EXPECT_EQ(test::differingPixels(s.shown(), referenceOverlay(picture, s.surface->isActivatedMask1 ? first : second), 2), 0);
    };
    showsTheActiveMask("at the start");
    // Pixel (100, 150) lies in the left band. Its red is 255 × 100 / 399 = 63 in the picture, so
    // the tinted frame must show more than 103.
    EXPECT_GT(s.shown().row(150)[4 * 100 + 2], picture->pixels()->row(150)[4 * 100 + 2] + 40) << "tinted red";
    finger.drag({60, 100}, {340, 120}, 6);
    showsTheActiveMask("after a stroke");
    // Three steps make moves of about 95 points each, longer than the brush of 50 is wide.
    finger.drag({300, 40}, {120, 260}, 3);
    showsTheActiveMask("after a second stroke");
    s.surface->isActivatedMask1 = false;
    s.surface->draw();
    showsTheActiveMask("showing the second mask");
    s.surface->setDrawingMode(MaskDrawer::OperationType::remove);
    finger.drag({380, 150}, {220, 150}, 4);
    showsTheActiveMask("after erasing the second mask");
    finger.tap({200, 200});
    showsTheActiveMask("after a tap");
}

TEST(MaskEditingSurface, DabsLandAsTheMaskDrawerStampsThem) {
    // All of a segment's dabs at once, against each dab one by one through the mask drawer. The
    // dabs after a segment's first lie on whole pixels from it, within half a mask pixel.
    constexpr int side = 256, rows = 192;
    // The first four centres overlap along a line and the fifth stands alone. The sides differ
    // (256 and 192), so mixing up the axes would show.
    const std::vector<Point2D> painted{{0.3, 0.4}, {0.34, 0.42}, {0.38, 0.44}, {0.42, 0.46}, {0.7, 0.2}};
    // The first centre comes twice, which must act like two dabs on one place, and it lies between
    // painted centres so that there is something to erase.
    const std::vector<Point2D> erased{{0.36, 0.43}, {0.36, 0.43}, {0.9, 0.95}};
    // For example 0.34 is 0.04 × 256 = 10.24 pixels right of the first centre 0.3, so it is laid
    // 10 pixels away, at 0.3390625.
    const auto onWholePixelsFromTheFirst = [&](const std::vector<Point2D>& centres) {
        std::vector<Point2D> laid;
        for (const Point2D& c : centres)
            laid.push_back({centres[0].x + std::round((c.x - centres[0].x) * side) / side,
                            centres[0].y + std::round((c.y - centres[0].y) * rows) / rows});
        return laid;
    };
    for (const bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth brush" : "hard brush");
        MaskDrawer oneByOne(smooth, side, rows), together(smooth, side, rows);
        auto& r = RenderingResources::shared();
        for (const auto& [centres, paint] : {std::pair{painted, true}, std::pair{erased, false}}) {
            oneByOne.drawingMode = paint ? MaskDrawer::OperationType::draw : MaskDrawer::OperationType::remove;
            // Both ways are encoded into one buffer, and the painting pass comes before the
            // erasing one, which works on what it left.
            auto buffer = r.commandQueue->commandBuffer();
            for (const Point2D& c : onWholePixelsFromTheFirst(centres)) oneByOne.stamp(*buffer, c.x, c.y, 0.12, 0.1);
            encodeMaskDabs(*buffer, together.maskTexture(), smooth, paint, {centres, 0.12, 0.1});
            buffer->commit();
        }
        const img::Bitmap expected = test::readBack(oneByOne.maskTexture());
        // 0.7 × 256 = 179.2 and 0.2 × 192 = 38.4 give column 179 and row 38. Without this check
        // two empty textures would compare as equal.
        EXPECT_GT(expected.row(38)[4 * 179 + 2], 200) << "the lone dab is there";
        EXPECT_EQ(test::differingPixels(test::readBack(together.maskTexture()), expected, 3), 0);
    }
}

TEST(MaskEditingSurface, AMaskOfAnotherSizeIsStretchedOverThePicture) {
    const auto picture = test::positionPicture(kWidth, kHeight);
    const auto wide = test::maskWithWhite(200, 50, {{0.6, 0.2}, {0.2, 0.4}});
    test::SurfaceInWindow s(picture, wide, nullptr);
    const img::Bitmap shown = s.shown();
    // A red tint lowers green, so a drop below three quarters counts as tinted. The probed rows
    // need some green in the picture: at 0.4 of the height it is 102, and anything below 76
    // passes.
    const auto tinted = [&](double fx, double fy) {
        const int x = static_cast<int>(fx * kWidth), y = static_cast<int>(fy * kHeight);
        return shown.row(y)[4 * x + 1] < picture->pixels()->row(y)[4 * x + 1] * 3 / 4;
    };
    // The white part covers 0.6 to 0.8 of the width and 0.2 to 0.6 of the height. The second probe
    // is outside it sideways and the third below it, so each axis must be stretched by its own
    // factor.
    EXPECT_TRUE(tinted(0.7, 0.4));
    EXPECT_FALSE(tinted(0.3, 0.4));
    EXPECT_FALSE(tinted(0.7, 0.8));
    EXPECT_EQ(test::greyAt(*s.masks().first, 0.7, 0.4), 255);
}

TEST(MaskEditingSurface, WithoutMasksBothStartBlackAndWithoutAPictureNothingIsBuilt) {
    const auto picture = test::positionPicture(kWidth, kHeight);
    test::SurfaceInWindow bare(picture, nullptr, nullptr);
    EXPECT_EQ(test::differingPixels(bare.shown(), *picture->pixels(), 0), 0) << "no tint without a mask";
    Finger(*bare.window).drag({40, 150}, {360, 150}, 8);
    const auto [first, second] = bare.masks();
    EXPECT_EQ(test::greyAt(*first, 0.5, 0.5), 255);
    EXPECT_EQ(test::greyAt(*second, 0.5, 0.5), 0);

    auto window = ui::test::makeWindow(kWidth, kHeight);
    // Built by hand because SurfaceInWindow takes its window size from the picture and so cannot
    // do without one.
    auto surface = std::make_shared<MaskEditingMetalView>(Rect2D{{0, 0}, {kWidth, kHeight}});
    surface->maskImage1 = leftBand();
    surface->brushSizeInPixel = surface->offsetDistanceInPixel = 20;
    window->addSubview(surface);
    window->layoutIfNeeded();
    surface->draw();
    EXPECT_EQ(surface->drawingLayer->presentedTexture(), nullptr);
    const auto [none1, none2] = surface->editedMasks();
    EXPECT_FALSE(none1 || none2);
}

TEST(MaskEditingSurface, TouchesThatAreNoPlaceAndStrokesLeavingTheSurfaceStayHarmless) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    test::SurfaceInWindow s(test::positionPicture(kWidth, kHeight), leftBand(), nullptr);
    Finger finger(*s.window);
    finger.down({100, 250});
    finger.move({140, 250});
    finger.move({nan, nan});
    finger.move({180, 250});
    finger.move({1e9, -1e12});
    finger.up({nan, 250});
    // The last two events were a far jump and a lift at no place; the remembered point must still
    // be a number, or later segments would start from NaN.
    ASSERT_TRUE(s.surface->lastDrawPoint);
    EXPECT_TRUE(std::isfinite(s.surface->lastDrawPoint->x));
    const auto first = s.masks().first;
    EXPECT_EQ(test::greyAt(*first, 180.0 / kWidth, 250.0 / kHeight), 255) << "the place after the gap is painted";
    // Of the jump far away only its first dab, on its start, lands on the surface.
    EXPECT_EQ(changesOutside(*first, test::asEdited(leftBand()), {{180 - 22, 250 - 22}, {44, 44}}), 0);

    // A new stroke starts cleanly.
    finger.drag({40, 60}, {360, 60}, 8);
    EXPECT_EQ(test::greyAt(*s.masks().first, 0.5, 60.0 / kHeight), 255);
}

TEST(MaskEditingSurface, PaintingReachesWhereAGivenMaskIsTransparent) {
    // Face masks are transparent black away from the part they cover.
    img::Bitmap lips(kWidth, kHeight);
    lips.mat()(cv::Rect(150, 200, 100, 30)).setTo(cv::Scalar::all(255));
    test::SurfaceInWindow s(test::positionPicture(kWidth, kHeight), img::Image::make(std::move(lips)), nullptr);
    Finger(*s.window).drag({40, 100}, {360, 100}, 8);
    const auto mask = s.masks().first;
    // Picture row 100 is mask row 100 × 1024 / 300 = 341, and column 512 is the middle. Alpha is
    // checked as well because it starts at 0 here, unlike in the opaque masks of the other tests.
    const std::uint8_t* painted = mask->pixels()->row(100 * 1024 / kHeight) + 4 * 512;
    EXPECT_EQ(painted[2], 255);
    EXPECT_EQ(painted[3], 255);
    EXPECT_EQ(test::greyAt(*mask, 0.5, 215.0 / kHeight), 255) << "the lips stay";
}
