#include <gtest/gtest.h>

#include <vector>

#include "effects/MakeupQuads.hpp"
#include "render/RenderingResources.hpp"

using namespace pellix;

namespace {

struct Lit {
    int x, y;
    std::array<std::uint8_t, 4> bgra;
};

// The quad's left, top, right and bottom in pixels of a width × height texture.
std::array<double, 4> pixelBox(const std::vector<float>& quad, int width, int height) {
    return {(quad[0] + 1) / 2 * width, height - (quad[5] + 1) / 2 * height, (quad[2] + 1) / 2 * width,
            height - (quad[1] + 1) / 2 * height};
}

// The box covers exactly the pixels with a colour channel at least the threshold; alpha counts
// for nothing, and a mask with nothing bright gives the whole texture.
TEST(MakeupQuads, TheBrightBoxCoversThePixelsAtLeastTheThreshold) {
    struct Case {
        const char* name;
        std::vector<Lit> lit;
        std::array<double, 4> box;
    };
    constexpr int width = 300, height = 200;
    const Case cases[] = {
        {"nothing bright", {}, {0, 0, width, height}},
        {"one pixel", {{37, 21, {0, 0, 50, 255}}}, {37, 21, 38, 22}},
        {"just below", {{37, 21, {49, 49, 49, 255}}}, {0, 0, width, height}},
        {"alpha alone", {{37, 21, {0, 0, 0, 255}}, {40, 30, {0, 0, 0, 200}}}, {0, 0, width, height}},
        {"any channel, at the edges", {{0, 5, {60, 0, 0, 60}}, {299, 199, {0, 90, 0, 90}}, {150, 0, {0, 0, 255, 255}}},
         {0, 0, width, height}},
        {"each colour channel alone", {{10, 50, {70, 0, 0, 0}}, {20, 60, {0, 70, 0, 0}}, {30, 70, {0, 0, 70, 0}}},
         {10, 50, 31, 71}},
        {"a row's last pixel", {{299, 100, {0, 0, 255, 255}}, {120, 60, {255, 0, 0, 255}}}, {120, 60, 300, 101}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mask = RenderingResources::shared().getTextureOf({double(width), double(height)});
        for (const Lit& p : c.lit) std::copy(p.bgra.begin(), p.bgra.end(), mask->row(p.y) + 4 * p.x);
        const auto box = pixelBox(brightBoxQuad(mask, 0), width, height);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(box[k], c.box[k], 1e-3) << k;
        // Told the box outside which the mask is zero (that of its lit pixels), it reads only
        // there and finds the same.
        cv::Rect lit;
        for (const Lit& p : c.lit) lit |= cv::Rect(p.x, p.y, 1, 1);
        const auto within = pixelBox(brightBoxQuad(mask, 0, 50, lit), width, height);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(within[k], c.box[k], 1e-3) << "within, " << k;
    }
}

}  // namespace
