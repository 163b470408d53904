#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Parallel.hpp"
#include "tools/content/MakeupLooks.hpp"
#include "tools/content/Random.hpp"
#include "tools/content/StickerCanvas.hpp"

namespace pellix::tools {
namespace {

// A lash strip picture: the lid line runs along the bottom from the outer corner (on the left; the
// second eye gets the picture mirrored) to the inner corner at the bottom-right, `baseWidth` apart,
// and rises to `apex` pixels above the bottom between them, so the strip's corners sit on the
// eye's corner points and its arch on the lid. The eye's outer corner points lie inside the corner
// the eye shows (by a fifth to a quarter of the eye's width), so the lashes go on past the
// outer point, tapering, over a tail on the left.
constexpr int baseWidth = 480;
constexpr int tailWidth = 120;
constexpr int stripWidth = tailWidth + baseWidth;
constexpr int stripHeight = 200;

struct LashStyle {
    int count;
    double length;     // of the longest lash, in pixels
    double outerLift;  // how much longer the lashes grow towards the left (outer) end
    double curl;       // radians the tips bend outwards
    double root;       // thickness at the root, pixels
    double clumping;   // 0 even, 1 lashes gathered in spikes
    double apex;       // the lid's rise, pixels
    const char* colour;
};

struct LashCategory {
    const char* name;
    std::vector<LashStyle> styles;
};

std::vector<LashCategory> lashCategories() {
    return {
        {"Natural",
         {{60, 80, 0.15, 0.3, 2.0, 0.0, 86, "2A1E1A"},
          {70, 88, 0.25, 0.35, 2.1, 0.0, 88, "1E1614"},
          {54, 72, 0.1, 0.25, 1.8, 0.1, 84, "33241E"}}},
        {"Volume",
         {{120, 100, 0.2, 0.4, 2.2, 0.0, 90, "121012"},
          {135, 108, 0.3, 0.45, 2.3, 0.05, 90, "121012"},
          {110, 96, 0.1, 0.35, 2.4, 0.0, 88, "181214"}}},
        {"Dramatic",
         {{95, 128, 0.55, 0.5, 2.6, 0.1, 92, "0E0C0E"},
          {105, 130, 0.35, 0.55, 2.6, 0.0, 94, "0E0C0E"},
          {100, 126, 0.7, 0.6, 2.5, 0.15, 92, "0E0C0E"}}},
        {"Wispy",
         {{85, 112, 0.3, 0.4, 1.9, 0.8, 88, "141012"},
          {90, 106, 0.2, 0.35, 1.8, 0.6, 86, "1A1416"},
          {80, 118, 0.45, 0.45, 2.0, 0.9, 90, "141012"}}},
    };
}

// The lid at x; flat along the bottom over the tail.
double lidY(double x, double apex) {
    const double u = std::max(0.0, (x - tailWidth) / baseWidth);
    return stripHeight - apex * std::pow(std::sin(CV_PI * u), 0.85);
}

cv::Mat lashStrip(const LashStyle& style, Random& random) {
    StickerCanvas canvas(stripWidth, stripHeight, 3);
    const Paint ink = solid(fromHex(style.colour));
    // u is the place along the lid from the outer corner point (0) to the inner one (1); the tail's
    // lashes (u below 0) come at the same spacing and shorten towards its end.
    const double spacing = 0.94 / (style.count - 1), first = 0.03 - double(tailWidth - 6) / baseWidth;
    const int count = int((0.97 - first) / spacing) + 1;
    for (int i = 0; i < count; ++i) {
        const double u = first + (i + random.range(-0.3, 0.3)) * spacing;
        const double x = tailWidth + u * baseWidth, y = lidY(x, style.apex);
        // Up and away from the middle, along the lid's normal.
        const double slope = (lidY(x + 1, style.apex) - lidY(x - 1, style.apex)) / 2;
        cv::Point2d direction(slope, -1.0);
        direction *= 1.0 / std::hypot(direction.x, direction.y);
        direction.y -= 0.5;
        direction *= 1.0 / std::hypot(direction.x, direction.y);
        const double spike = 0.5 + 0.5 * std::cos(u * 2 * CV_PI * 9);
        double length = style.length * (0.55 + 0.45 * std::sin(CV_PI * std::min(1.0, u * 1.15))) *
                        (1 + style.outerLift * (1 - u) * (1 - u)) / (1 + style.outerLift) *
                        (1 - style.clumping * 0.45 * (1 - spike)) * random.range(0.88, 1.08);
        // The tips fan out from the middle, more towards the corners.
        const double bend = style.curl * (2 * u - 1) * random.range(0.8, 1.2);
        const cv::Point2d curled(direction.x * std::cos(bend) - direction.y * std::sin(bend),
                                 direction.x * std::sin(bend) + direction.y * std::cos(bend));
        const cv::Point2d root(x, y);
        // Tips that would pass the top edge are drawn in, softly, so no straight line of tips shows.
        const double rise = -curled.y * length, room = y - 4;
        if (rise > 0.7 * room) length *= (0.7 * room + 0.3 * room * (1 - std::exp(-(rise - 0.7 * room) / (0.3 * room)))) / rise;
        const Polygon lash = bezier(root, root + direction * (0.45 * length), root + (direction + curled) * (0.45 * length),
                                    root + curled * length, 24);
        // Thinner towards the tip: three lengths of falling thickness.
        const std::size_t third = lash.size() / 3;
        for (int part = 0; part < 3; ++part) {
            const Polygon piece(lash.begin() + static_cast<std::ptrdiff_t>(part * third),
                                part == 2 ? lash.end() : lash.begin() + static_cast<std::ptrdiff_t>((part + 1) * third + 1));
            canvas.stroke(piece, style.root * (1.0 - 0.32 * part), ink);
        }
    }
    // The lash line along the lid, wide enough to stay a dark line where the strip is drawn a
    // tenth of this size.
    Polygon band;
    for (int x = 0; x <= stripWidth; x += 4) band.emplace_back(x, lidY(x, style.apex) - 3);
    canvas.stroke(band, 7, ink);
    return canvas.picture();
}

}  // namespace

Json writeEyelashLooks(const ContentTree& tree) {
    struct Job {
        std::string file;
        LashStyle style;
        int id;
    };
    std::vector<Job> jobs;
    Json catalogue = Json::object();
    int id = 0;
    for (const auto& category : lashCategories()) {
        Json items = Json::array();
        for (const auto& style : category.styles) {
            ++id;
            items.push_back(Json{{"id", id}, {"apexHeight", style.apex}, {"baseWidth", baseWidth}});
            jobs.push_back({"makeup/eye/" + std::string(category.name) + "/image_" + std::to_string(id) + ".png", style, id});
        }
        catalogue[category.name] = std::move(items);
    }
    // A stale record whose measures were written as text; readers skip it.
    catalogue["Volume"].push_back(Json{{"id", 99}, {"apexHeight", "90"}, {"baseWidth", "480"}});

    core::parallelFor(0, static_cast<int>(jobs.size()), 1, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            Random random(0xE7E1A500ull + static_cast<std::uint64_t>(jobs[j].id));
            tree.writePNG(jobs[j].file, lashStrip(jobs[j].style, random));
        }
    });
    return catalogue;
}

}  // namespace pellix::tools
