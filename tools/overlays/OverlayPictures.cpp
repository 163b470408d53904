// Draws the pictures of the alerts, the movable container and the canvas: the 45 frames "100" to
// "144" of the save-success check mark (a ring drawing itself, then the tick), the container's
// close cross "resize-cross" and resize handle "resize-adjust", the progress burst's "star" and
// the application's icon "AppIcon", each at 1×, 2× and 3×; and "acneface.jpg", the bundled sample
// portrait as a JPEG: the canvas's stand-in photo and the picture of the launch's face-detection
// warm-up.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>
#include <numbers>
#include <string>

#include "platform/image/Image.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "tools/support/Generator.hpp"

namespace {
using namespace pellix;
using core::Point2D;
namespace fs = std::filesystem;

constexpr int frameCount = 45;
const ui::Color tick{0.30, 0.85, 0.45, 1};

// Draws in points at 1×, 2× and 3× into "<name>.png", "<name>@2x.png", "<name>@3x.png".
bool write(const fs::path& folder, const std::string& name, double points,
           const std::function<void(ui::GraphicsContext&)>& draw) {
    return tools::writeScaledPictures(folder, name, points, points, [&](ui::GraphicsContext& context) {
        draw(context);
        return true;
    });
}

// A stroke along the path of points up to a fraction of its length.
void strokePart(ui::GraphicsContext& context, const std::vector<Point2D>& path, double fraction, double width,
                const ui::Color& color) {
    double total = 0;
    for (std::size_t i = 1; i < path.size(); ++i) total += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    double left = total * fraction;
    for (std::size_t i = 1; i < path.size() && left > 0; ++i) {
        const Point2D a = path[i - 1], b = path[i];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const double t = std::min(1.0, left / length);
        context.strokeLine(a, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, width, color, ui::LineCap::round);
        left -= length;
    }
}

void checkFrame(ui::GraphicsContext& context, int frame) {
    constexpr double side = 48, radius = 20;
    std::vector<Point2D> ring;
    for (int i = 0; i <= 72; ++i) {
        const double a = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / 72;
        ring.push_back({side / 2 + radius * std::cos(a), side / 2 + radius * std::sin(a)});
    }
    const std::vector<Point2D> mark{{14, 25}, {21, 32}, {34, 17}};
    const double ringPart = std::min(1.0, frame / 22.0);
    const double markPart = std::clamp((frame - 22) / 16.0, 0.0, 1.0);
    strokePart(context, ring, ringPart, 3, tick);
    if (markPart > 0) strokePart(context, mark, markPart, 3.5, ui::Color::white());
}

void cross(ui::GraphicsContext& context) {
    context.fillEllipse({{0, 0}, {28, 28}}, ui::Color{0.91, 0.25, 0.48, 1});
    context.strokeLine({9, 9}, {19, 19}, 2.5, ui::Color::white(), ui::LineCap::round);
    context.strokeLine({19, 9}, {9, 19}, 2.5, ui::Color::white(), ui::LineCap::round);
}

void resizeHandle(ui::GraphicsContext& context) {
    context.fillEllipse({{0, 0}, {28, 28}}, ui::Color::white());
    const ui::Color ink{0.2, 0.2, 0.22, 1};
    // A double arrow along the diagonal, with a turn around it: scale and rotate.
    context.strokeLine({9, 9}, {19, 19}, 2, ink, ui::LineCap::round);
    for (const auto& [tip, dx, dy] : {std::tuple{Point2D{9, 9}, 1.0, 1.0}, std::tuple{Point2D{19, 19}, -1.0, -1.0}}) {
        context.strokeLine(tip, {tip.x + 5 * dx, tip.y}, 2, ink, ui::LineCap::round);
        context.strokeLine(tip, {tip.x, tip.y + 5 * dy}, 2, ink, ui::LineCap::round);
    }
}

// A twinkle: a warm glow, four long rays and four short ones, a bright middle.
void star(ui::GraphicsContext& context) {
    const Point2D c{12.5, 12.5};
    context.fillEllipse({{c.x - 8, c.y - 8}, {16, 16}}, ui::Color{1, 0.93, 0.6, 0.35});
    for (const auto& [dx, dy, length, width] : {std::tuple{1.0, 0.0, 10.5, 2.6}, std::tuple{0.0, 1.0, 10.5, 2.6},
                                                std::tuple{0.7071, 0.7071, 6.0, 1.8}, std::tuple{0.7071, -0.7071, 6.0, 1.8}})
        context.strokeLine({c.x - dx * length, c.y - dy * length}, {c.x + dx * length, c.y + dy * length}, width,
                           ui::Color::white(), ui::LineCap::round);
    context.fillEllipse({{c.x - 3, c.y - 3}, {6, 6}}, ui::Color::white());
}

// A rounded square in the editor's violet with a white portrait outline and a sparkle.
void appIcon(ui::GraphicsContext& context) {
    context.fillLinearGradient({{0, 0}, {60, 60}}, 13, {ui::Color{0.55, 0.35, 0.95, 1}, ui::Color{0.91, 0.25, 0.48, 1}},
                               {}, {0, 0}, {60, 60});
    context.strokeEllipse({{20, 12}, {20, 24}}, 3, ui::Color::white());
    context.strokeLine({14, 50}, {30, 38}, 3, ui::Color::white(), ui::LineCap::round);
    context.strokeLine({30, 38}, {46, 50}, 3, ui::Color::white(), ui::LineCap::round);
    context.fillEllipse({{43, 9}, {7, 7}}, ui::Color::white());
}

// The sample portrait, re-encoded as the canvas's stand-in photo.
bool standInPhoto(const fs::path& portrait, const fs::path& folder) {
    const auto picture = img::Image::load(portrait);
    if (!picture) {
        std::fprintf(stderr, "cannot read %s: %s\n", portrait.c_str(), picture.error().c_str());
        return false;
    }
    const auto bytes = (*picture)->encodeJPEG(0.9);
    if (!bytes) {
        std::fprintf(stderr, "cannot encode the stand-in photo: %s\n", bytes.error().c_str());
        return false;
    }
    std::ofstream out(folder / "acneface.jpg", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    const auto writeAll = [&](const fs::path& folder) {
        for (int frame = 0; frame < frameCount; ++frame)
            if (!write(folder, std::to_string(100 + frame), 48, [frame](auto& c) { checkFrame(c, frame); })) return false;
        if (!write(folder, "resize-cross", 28, cross) || !write(folder, "resize-adjust", 28, resizeHandle)) return false;
        if (!write(folder, "star", 25, star) || !write(folder, "AppIcon", 60, appIcon)) return false;
        if (!standInPhoto(argv[2], folder)) return false;
        std::ofstream(folder / "overlay_pictures.txt") << "generated\n";
        return true;
    };
    return tools::runGenerator(argc, argv, writeAll, {"<sample portrait>"});
}
