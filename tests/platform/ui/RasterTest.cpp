/*
 * Fills shapes and stroked outlines into a blank bitmap under various transforms, then compares
 * the drawn pixels with the coverage computed for the same shape. The coverage object both drives
 * the fill and supplies the expected values, so the test checks that the two agree, not that the
 * coverage itself is geometrically right.
 */
#include <gtest/gtest.h>

#include "platform/ui/Raster.hpp"

using namespace pellix;
using namespace pellix::ui;

// A shape, or a band along its outline (a border), is drawn on exactly the pixels it covers,
// however it is placed: wholly where it covers wholly, partly where partly, and nowhere else.
TEST(Raster, AShapeOrItsOutlineTouchesExactlyThePixelsItCovers) {
    struct Case {
        const char* what;
        raster::Shape shape;
        core::Affine toDevice;
    };
    // The fractional origin makes the edges cut through pixels. Mirroring maps x to 140 - 2x, so
    // 3.3 to 43.3 lands on 53.4 to 133.4, inside the bitmap.
    const core::Rect2D box{{3.3, 2.6}, {40, 30}};
    const Case cases[] = {
        {"a thin border", raster::Shape::rectangle(box).stroked(0.5), {}},
        {"rounded, at three pixels a point", raster::Shape::rectangle(box, 6).stroked(0.5), core::Affine::scale(3, 3)},
        {"a wide band", raster::Shape::rectangle(box, 2).stroked(4), core::Affine::scale(2, 2)},
        {"mirrored", raster::Shape::rectangle(box, 5).stroked(1),
         core::Affine::scale(-2, 2).concat(core::Affine::translation(140, 0))},
        {"one corner rounded", raster::Shape::rectangle(box, 8, raster::cornerMaxXMaxY).stroked(1.5), {}},
        {"turned", raster::Shape::rectangle(box, 4).stroked(1), core::Affine::rotation(0.2).concat(core::Affine::translation(20, 0))},
        {"a filled rounded rectangle", raster::Shape::rectangle(box, 7), core::Affine::scale(3, 3)},
        {"filled, mirrored, two corners rounded", raster::Shape::rectangle(box, 9, raster::cornerMinXMinY | raster::cornerMaxXMaxY),
         core::Affine::scale(-2, 2).concat(core::Affine::translation(140, 0))},
        {"filled, its corners wider than it is", raster::Shape::rectangle({{10, 10}, {30, 8}}, 6), core::Affine::scale(2, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        img::Bitmap pixels(150, 120);
        const raster::Coverage band = raster::Coverage::make(c.shape, c.toDevice);
        raster::fillColor(raster::Surface::of(pixels), {0, 0, 150, 120}, band, {255, 255, 255, 255});
        int wrong = 0, covered = 0;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) {
                // Coverage is read only within its bounds, whose upper ends are exclusive; outside
                // them nothing may be drawn.
                const int expected = x >= band.bounds.x0 && x < band.bounds.x1 && y >= band.bounds.y0 && y < band.bounds.y1
                                         ? band.at(x, y)
                                         : 0;
                const int drawn = pixels.row(y)[4 * x + 3];
                covered += expected > 0;
                // Only empty and full must match exactly: 127 drawn for 128 expected passes, while
                // 254 for 255 counts as wrong.
                wrong += (drawn > 0) != (expected > 0) || (drawn == 255) != (expected == 255);
            }
        // Without this, a shape that fell outside the bitmap would pass with nothing compared.
        EXPECT_GT(covered, 0);
        EXPECT_EQ(wrong, 0);
    }
}
