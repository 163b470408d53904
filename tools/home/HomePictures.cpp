// Draws the home screen's tool tiles and the landing video's edit-photo button: a rounded tile in
// the tool's colours with the tool's line icon in white, at 1×, 2× and 3×, named as the home
// screen names them.
#include <string>
#include <vector>

#include "foundation/Tool.hpp"
#include "tools/icons/Glyphs.hpp"
#include "tools/support/Generator.hpp"

namespace {
using namespace pellix;

struct HomePicture {
    std::string name;
    Tool tool;
    ui::Color from, to;
    double points;
};

bool writeHomePicture(const std::filesystem::path& folder, const HomePicture& picture) {
    constexpr double units = icons::Pen::grid;
    return tools::writeScaledPictures(folder, picture.name, picture.points, units, [&](ui::GraphicsContext& context) {
        context.fillLinearGradient({{0, 0}, {units, units}}, units * 0.18, {picture.from, picture.to}, {}, {0, 0},
                                   {units, units});
        // The icon takes the middle two thirds of the tile.
        context.saveGState();
        context.translateBy(units / 6, units / 6);
        context.scaleBy(2.0 / 3, 2.0 / 3);
        icons::Pen pen(context, ui::Color{1, 1, 1, 1});
        const bool drawn = icons::drawGlyph(picture.tool, pen);
        context.restoreGState();
        return drawn;
    });
}

}  // namespace

int main(int argc, char** argv) {
    return tools::runGenerator(argc, argv, [](const std::filesystem::path& folder) {
        const std::vector<HomePicture> pictures = {
            {"face_makeup", Tool::Makeup, {0.98, 0.55, 0.45, 1}, {0.91, 0.25, 0.48, 1}, 94},
            {"smoothen_skin", Tool::Smooth, {0.99, 0.78, 0.60, 1}, {0.95, 0.52, 0.40, 1}, 94},
            {"whiten_teeth", Tool::Whiten, {0.55, 0.80, 0.98, 1}, {0.30, 0.52, 0.90, 1}, 94},
            {"apply_accessories", Tool::Accessories, {0.99, 0.80, 0.30, 1}, {0.97, 0.59, 0.12, 1}, 94},
            {"aesthetic_filters", Tool::Filters, {0.72, 0.60, 0.98, 1}, {0.46, 0.29, 0.64, 1}, 94},
            {"editphotobtn", Tool::Face, {0.91, 0.25, 0.48, 1}, {0.40, 0.25, 0.75, 1}, 64},
        };
        for (const auto& picture : pictures)
            if (!writeHomePicture(folder, picture)) return false;
        return true;
    });
}
