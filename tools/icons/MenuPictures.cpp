// Draws the pictures of the settings rows and the side drawer's rows ("st_tutorial", "st_rateUS",
// "st_contact", "st_faq", "st_privacy", "st_terms", the rows' arrow "st_arrow"; "tutorial",
// "more_apps", "rate", "contact" and the footer's "instagram") as line icons at 1×, 2× and 3×.
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tools/icons/Pen.hpp"
#include "tools/support/Generator.hpp"

namespace {
using namespace pellix;
using icons::Pen;
using icons::Point2D;

// Side of a picture in points at 1×, so the files come out 28, 56 and 84 pixels wide. The drawing
// functions below don't depend on it: they work in the pen's 24 units.
constexpr double iconPoints = 28;
constexpr ui::Color rowColour{0.91, 0.25, 0.48, 1};
constexpr ui::Color arrowColour{0.72, 0.72, 0.75, 1};

void playButton(Pen& pen) {
    pen.roundedRect({{3, 5}, {18, 14}}, 3);
    pen.polyline({{10, 9}, {15, 12}, {10, 15}}, true);
}

// Ten corners, 36 degrees apart, alternate between radius 9 (even i) and 4 (odd i). The start
// angle of -90 degrees puts the first tip straight up, at (12, 3.5), because y grows downwards.
void star(Pen& pen) {
    std::vector<Point2D> points;
    for (int i = 0; i < 10; ++i) {
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = i % 2 ? 4 : 9;
        points.push_back({12 + r * std::cos(angle), 12.5 + r * std::sin(angle)});
    }
    pen.polyline(points, true);
}

void envelope(Pen& pen) {
    pen.roundedRect({{3, 6}, {18, 12}}, 2);
    pen.polyline({{4, 7}, {12, 13}, {20, 7}});
}

void question(Pen& pen) {
    pen.circle({12, 12}, 9);
    // Runs clockwise on screen from the left end (9, 10) over the top, then 72 degrees past the
    // right end, stopping near (12.9, 12.9), just above the stem.
    pen.arc({12, 10}, 3, std::numbers::pi, 2.4 * std::numbers::pi);
    pen.line({12, 13.5}, {12, 14.5});
    pen.dot({12, 17}, 0.9);
}

// The outline is four separate strokes that close only because they share end points: (19, 12),
// (12, 21), (5, 12) and (12, 3). Move one of these in both strokes that use it.
void shield(Pen& pen) {
    pen.polyline({{12, 3}, {19, 6}, {19, 12}});
    pen.curve({19, 12}, {18, 18}, {12, 21});
    pen.curve({12, 21}, {6, 18}, {5, 12});
    pen.polyline({{5, 12}, {5, 6}, {12, 3}});
    pen.polyline({{9, 12}, {11, 14}, {15, 10}});
}

void page(Pen& pen) {
    pen.polyline({{6, 3}, {15, 3}, {19, 7}, {19, 21}, {6, 21}}, true);
    for (const double y : {10.0, 13.5, 17.0}) pen.line({9, y}, {16, y});
}

void grid(Pen& pen) {
    // Squares of 7 units at 4 and 13 span 4 to 11 and 13 to 20, which leaves a gap of 2 and equal
    // margins of 4.
    for (const double x : {4.0, 13.0})
        for (const double y : {4.0, 13.0}) pen.roundedRect({{x, y}, {7, 7}}, 1.5);
}

void camera(Pen& pen) {
    pen.roundedRect({{4, 4}, {16, 16}}, 5);
    pen.circle({12, 12}, 3.8);
    pen.dot({16.5, 7.5}, 0.9);
}

void chevron(Pen& pen) { pen.polyline({{9, 5}, {16, 12}, {9, 19}}); }

struct Picture {
    const char* name;
    std::function<void(Pen&)> draw;
    // Entries that give no colour get the row colour; only the arrow sets its own.
    ui::Color colour = rowColour;
};

bool writeAll(const std::filesystem::path& folder) {
    const std::vector<Picture> pictures{
        {"st_tutorial", playButton}, {"st_rateUS", star},  {"st_contact", envelope}, {"st_faq", question},
        {"st_privacy", shield},      {"st_terms", page},   {"st_arrow", chevron, arrowColour},
        {"tutorial", playButton},    {"more_apps", grid},  {"rate", star},           {"contact", envelope},
        {"instagram", camera},
    };
    for (const auto& picture : pictures) {
        const bool written = tools::writeScaledPictures(folder, picture.name, iconPoints, Pen::grid, [&](ui::GraphicsContext& context) {
            Pen pen(context, picture.colour);
            picture.draw(pen);
            return true;
        });
        // Stops at the first failure; pictures written before it stay in the folder.
        if (!written) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) { return pellix::tools::runGenerator(argc, argv, writeAll); }
