// Draws the house ads the app shows in place of a network's: two interstitials, an app-open ad,
// two native ads (media and icon) and a banner, each a picture of our own, and writes
// "ads/house-ads.json", which names the ad units, the kind each serves and the ads with their
// texts. Also draws the native ads' star-rating pictures "stars_3_5", "stars_4", "stars_4_5" and
// "stars_5" into the resources folder.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/GraphicsContext.hpp"
#include "tools/support/Generator.hpp"

namespace {
namespace fs = std::filesystem;
using pellix::core::Point2D;
using pellix::core::Rect2D;
using pellix::ui::Color;
using pellix::ui::GraphicsContext;
using Json = nlohmann::ordered_json;

// Paints a picture of the size in pixels and writes it into the folder; the description of it.
bool paint(const fs::path& folder, const std::string& name, int width, int height,
           const std::function<void(GraphicsContext&, double w, double h)>& draw, Json& description) {
    pellix::img::Bitmap pixels(width, height);
    auto context = GraphicsContext::forBitmap(pixels, 1);
    draw(context, width, height);
    description = Json{{"file", name}, {"width", width}, {"height", height}};
    return pellix::tools::writePicture(folder, name, std::move(pixels));
}

// A diagonal wash of two colours with soft circles over it: the house style of every ad.
void backdrop(GraphicsContext& context, double w, double h, Color from, Color to) {
    context.fillLinearGradient({{0, 0}, {w, h}}, 0, {from, to}, {}, {0, 0}, {w, h});
    const double unit = std::min(w, h);
    for (int i = 0; i < 6; ++i) {
        const double r = unit * (0.12 + 0.05 * i);
        const double x = w * (0.15 + 0.14 * i), y = h * (0.2 + 0.11 * ((i * 3) % 6));
        context.fillEllipse({{x - r, y - r}, {2 * r, 2 * r}}, Color{1, 1, 1, 0.08 + 0.02 * i});
    }
}

// A face in outline with a sparkle: the portrait editor's own mark.
void portraitMark(GraphicsContext& context, Point2D centre, double size, Color ink) {
    const double stroke = std::max(2.0, size * 0.05);
    context.strokeEllipse({{centre.x - size * 0.32, centre.y - size * 0.42}, {size * 0.64, size * 0.84}}, stroke, ink);
    context.fillEllipse({{centre.x - size * 0.16, centre.y - size * 0.1}, {size * 0.07, size * 0.07}}, ink);
    context.fillEllipse({{centre.x + size * 0.09, centre.y - size * 0.1}, {size * 0.07, size * 0.07}}, ink);
    context.strokeLine({centre.x - size * 0.12, centre.y + size * 0.18}, {centre.x + size * 0.12, centre.y + size * 0.18},
                       stroke, ink, pellix::ui::LineCap::round);
    const Point2D spark{centre.x + size * 0.42, centre.y - size * 0.42};
    for (int i = 0; i < 4; ++i) {
        const double a = i * std::numbers::pi / 4;
        const double r = size * 0.12;
        context.strokeLine({spark.x - r * std::cos(a), spark.y - r * std::sin(a)},
                           {spark.x + r * std::cos(a), spark.y + r * std::sin(a)}, stroke * 0.6, ink,
                           pellix::ui::LineCap::round);
    }
}

struct FullScreenLook {
    std::string name, headline, callToAction;
    Color from, to;
};

struct NativeLook {
    std::string name, headline, body, callToAction, advertiser;
    double rating;
    const char* price;  // none for a free product
    Color from, to;
    std::string link;   // what a click opens: the app's own screen that the call to action names
};

// One star of five points, filled up to `fill` (0…1) from the left.
void star(GraphicsContext& context, Point2D centre, double radius, double fill) {
    const Color gold{0.98, 0.74, 0.18, 1}, empty{0.8, 0.8, 0.82, 1};
    std::vector<Point2D> points;
    for (int i = 0; i < 10; ++i) {
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = i % 2 == 0 ? radius : radius * 0.45;
        points.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& a = points[i];
        const auto& b = points[(i + 1) % points.size()];
        const bool filled = (a.x + b.x) / 2 <= centre.x - radius + 2 * radius * fill;
        context.strokeLine(a, b, radius * 0.3, filled ? gold : empty, pellix::ui::LineCap::round);
        context.strokeLine(centre, a, radius * 0.3, filled ? gold : empty, pellix::ui::LineCap::round);
    }
}

bool writeStars(const fs::path& resources) {
    for (const auto& [name, rating] : {std::pair{"stars_3_5", 3.5}, std::pair{"stars_4", 4.0},
                                       std::pair{"stars_4_5", 4.5}, std::pair{"stars_5", 5.0}}) {
        pellix::img::Bitmap pixels(100, 20);
        auto context = GraphicsContext::forBitmap(pixels, 1);
        for (int i = 0; i < 5; ++i) star(context, {10.0 + 20 * i, 10}, 8, std::clamp(rating - i, 0.0, 1.0));
        if (!pellix::tools::writePicture(resources, std::string(name) + ".png", std::move(pixels))) return false;
    }
    return true;
}

bool writeAds(const fs::path& resources) {
    const fs::path folder = resources / "ads";
    fs::create_directories(folder);
    Json ads = Json::array();
    const std::vector<std::pair<FullScreenLook, const char*>> fullScreen{
        {{"interstitial-retouch.png", "Retouch in one touch", "Smooth skin, keep every freckle", {0.93, 0.36, 0.55, 1},
          {0.45, 0.24, 0.75, 1}},
         "interstitial"},
        {{"interstitial-filters.png", "New filters every week", "Open the Filters tab", {0.16, 0.58, 0.82, 1},
          {0.1, 0.8, 0.6, 1}},
         "interstitial"},
        {{"app-open-welcome.png", "Welcome back", "Your projects are waiting", {0.98, 0.6, 0.3, 1},
          {0.9, 0.3, 0.4, 1}},
         "appOpen"},
    };
    for (const auto& [look, kind] : fullScreen) {
        Json picture;
        if (!paint(folder, look.name, 720, 1280, [&](GraphicsContext& c, double w, double h) {
                backdrop(c, w, h, look.from, look.to);
                portraitMark(c, {w / 2, h * 0.42}, w * 0.5, Color::white());
            }, picture))
            return false;
        ads.push_back({{"kind", kind}, {"picture", picture}, {"headline", look.headline}, {"callToAction", look.callToAction}});
    }
    const std::vector<NativeLook> natives{
        {"native-sunglasses", "Sunglasses to try on", "Six pairs that sit where they should.", "Try it", "Pellix Studio",
         4.5, nullptr, {0.95, 0.45, 0.6, 1}, {0.98, 0.75, 0.55, 1}, "pellix://newcontent?category=Sunglasses"},
        {"native-party", "The party pack", "Hats and masks for every party picture.", "Get the pack", "Pellix Looks", 3.9,
         "Free", {0.25, 0.45, 0.85, 1}, {0.55, 0.35, 0.85, 1}, "pellix://newcontent?category=Party"},
    };
    for (const auto& look : natives) {
        Json media, icon;
        if (!paint(folder, look.name + "-media.png", 1200, 628, [&](GraphicsContext& c, double w, double h) {
                backdrop(c, w, h, look.from, look.to);
                portraitMark(c, {w / 2, h / 2}, h * 0.6, Color::white());
            }, media) ||
            !paint(folder, look.name + "-icon.png", 128, 128, [&](GraphicsContext& c, double w, double h) {
                c.fillRoundedRect({{0, 0}, {w, h}}, 28, look.from);
                portraitMark(c, {w / 2, h / 2}, w * 0.6, Color::white());
            }, icon))
            return false;
        Json ad{{"kind", "native"}, {"picture", media}, {"icon", icon}, {"headline", look.headline},
                {"body", look.body}, {"callToAction", look.callToAction}, {"starRating", look.rating},
                {"store", "Pellix Store"}, {"advertiser", look.advertiser}, {"link", look.link}};
        if (look.price) ad["price"] = look.price;
        ads.push_back(ad);
    }
    // One banner: every editor shows the same one, so two windows of the same screen look alike.
    Json banner;
    if (!paint(folder, "banner-filters.png", 640, 100, [&](GraphicsContext& c, double w, double h) {
            backdrop(c, w, h, {0.16, 0.58, 0.82, 1}, {0.1, 0.8, 0.6, 1});
            portraitMark(c, {h * 0.7, h / 2}, h * 0.7, Color::white());
        }, banner))
        return false;
    ads.push_back({{"kind", "banner"}, {"picture", banner}, {"headline", "New filters every week"}});
    // The units of settings.json, and the ones a screen asks for before the settings are read.
    Json units = Json::array();
    for (const auto& [id, kind] : {std::pair{"house-interstitial-launch", "interstitial"},
                                   std::pair{"house-interstitial-create-new", "interstitial"},
                                   std::pair{"house-interstitial-third", "interstitial"},
                                   std::pair{"house-app-open", "appOpen"}, std::pair{"house-native", "native"},
                                   std::pair{"house-banner", "banner"}, std::pair{"test-native", "native"},
                                   std::pair{"test-banner", "banner"}})
        units.push_back({{"id", id}, {"kind", kind}});
    const Json description{{"loadDelay", 0.4}, {"failureRate", 0}, {"units", units}, {"ads", ads}};
    std::ofstream out(folder / "house-ads.json");
    out << description.dump(2) << '\n';
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", (folder / "house-ads.json").c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return pellix::tools::runGenerator(argc, argv, [](const fs::path& resources) {
        return writeStars(resources) && writeAds(resources);
    });
}
