/*
 * Checks the fit of a phone screen in a window and the mapping between window positions and screen
 * points. A table of windows goes through Letterbox::fit, whose scale and frame are compared with
 * listed figures, and then through toWindow and toPoints, which must undo each other. Window
 * positions are in units and the frame is in pixels, so the two differ on dense displays.
 */
#include <gtest/gtest.h>

#include "platform/host/Letterbox.hpp"

using namespace pellix;
using host::Letterbox;

namespace {

// The phone screen in windows of several shapes and densities: evenly scaled to fit, centred, and
// window positions mapped to the points shown there.
TEST(Letterbox, FitsTheScreenEvenlyCentredAndMapsWindowPositionsThroughTheScale) {
    const core::Size2D phone{390, 844};
    struct Case {
        const char* window;
        std::pair<int, int> units, pixels;
        double scale;
        // In pixels, with fractions dropped: for 1600 by 900 the scale is the smaller of 1600 /
        // 390 and 900 / 844, the width 415.88 becomes 415, and left is (1600 - 415) / 2 = 592.5,
        // kept as 592.
        int left, top, width, height;
    } cases[] = {
        {"the screen's own size", {390, 844}, {390, 844}, 1, 0, 0, 390, 844},
        {"twice the size", {780, 1688}, {780, 1688}, 2, 0, 0, 780, 1688},
        {"maximised on a wide display", {1600, 900}, {1600, 900}, 900.0 / 844, 592, 0, 415, 900},
        {"taller than the screen", {390, 1000}, {390, 1000}, 1, 0, 78, 390, 844},
        {"high density: two pixels a unit", {390, 844}, {780, 1688}, 2, 0, 0, 780, 1688},
        {"smaller than the screen", {195, 500}, {195, 500}, 0.5, 0, 39, 195, 422},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const Letterbox box = Letterbox::fit(phone, c.units, c.pixels);
        EXPECT_DOUBLE_EQ(box.pixelsPerPoint, c.scale);
        EXPECT_EQ(box.left, c.left);
        EXPECT_EQ(box.top, c.top);
        EXPECT_EQ(box.width, c.width);
        EXPECT_EQ(box.height, c.height);
        // The screen's corners and middle at the frame's corners and middle, and back.
        const double perUnit = static_cast<double>(c.pixels.first) / c.units.first;
        const auto topLeft = box.toWindow({0, 0});
        EXPECT_NEAR(topLeft.first, c.left / perUnit, 1e-9);
        EXPECT_NEAR(topLeft.second, c.top / perUnit, 1e-9);
        // Dropping fractions from the frame shifts its middle slightly, so an error of one point
        // is allowed.
        const core::Point2D middle = box.toPoints((c.left + c.width / 2.0) / perUnit, (c.top + c.height / 2.0) / perUnit);
        EXPECT_NEAR(middle.x, 195, 1);
        EXPECT_NEAR(middle.y, 422, 1);
        for (const core::Point2D p : {core::Point2D{0, 0}, core::Point2D{390, 844}, core::Point2D{120.5, 600.25}}) {
            const auto [x, y] = box.toWindow(p);
            const core::Point2D back = box.toPoints(x, y);
            EXPECT_NEAR(back.x, p.x, 1e-9);
            EXPECT_NEAR(back.y, p.y, 1e-9);
        }
    }
}

TEST(Letterbox, AWindowOfNoAreaShowsNothing) {
    // The second window has a width but no height: one zero side is enough to leave no frame.
    for (const auto& [units, pixels] : {std::pair{std::pair{0, 0}, std::pair{0, 0}}, std::pair{std::pair{390, 0}, std::pair{390, 0}}}) {
        const Letterbox box = Letterbox::fit({390, 844}, units, pixels);
        EXPECT_EQ(box.width, 0);
        EXPECT_EQ(box.height, 0);
    }
}

}  // namespace
