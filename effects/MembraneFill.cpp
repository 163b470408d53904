#include "effects/MembraneFill.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pellix {
namespace {

// Over-relaxation of the sweeps: well within the range where they converge.
constexpr float kRelaxation = 1.6f;
// A sweep that moves no value by more than this (of 255 levels) ends the relaxation.
constexpr float kSettled = 0.02f;
// Sweeps of a level at most, whatever its size: the seed from the level below leaves little to do.
constexpr int kMostSweeps = 400;

// One level of the fill: the colours and which of them are to be found.
struct Level {
    int width = 0, height = 0;
    std::vector<cv::Vec3f> colour;
    std::vector<std::uint8_t> unknown;

    Level(int w, int h) : width(w), height(h), colour(std::size_t(w) * h), unknown(std::size_t(w) * h, 0) {}
    int index(int x, int y) const { return y * width + x; }
    bool anyUnknown() const { return std::find(unknown.begin(), unknown.end(), 1) != unknown.end(); }
};

// The level half the size: a cell is known where any of its pixels is, as their mean. Its unknown
// area is half as wide, so a few levels down nothing is left to find.
Level coarser(const Level& fine) {
    Level coarse((fine.width + 1) / 2, (fine.height + 1) / 2);
    for (int y = 0; y < coarse.height; ++y)
        for (int x = 0; x < coarse.width; ++x) {
            cv::Vec3f sum{};
            int known = 0;
            for (int fy = 2 * y; fy < std::min(2 * y + 2, fine.height); ++fy)
                for (int fx = 2 * x; fx < std::min(2 * x + 2, fine.width); ++fx) {
                    const int i = fine.index(fx, fy);
                    if (fine.unknown[i]) continue;
                    sum += fine.colour[i];
                    ++known;
                }
            const int i = coarse.index(x, y);
            if (known > 0) coarse.colour[i] = sum / float(known);
            else coarse.unknown[i] = 1;
        }
    return coarse;
}

// The unknown pixels take the coarse level's colours where they lie (bilinear), as a start.
void seed(Level& fine, const Level& coarse) {
    for (int y = 0; y < fine.height; ++y) {
        const float cy = std::clamp((y + 0.5f) / 2 - 0.5f, 0.0f, float(coarse.height - 1));
        const int y0 = int(cy), y1 = std::min(y0 + 1, coarse.height - 1);
        const float wy = cy - float(y0);
        for (int x = 0; x < fine.width; ++x) {
            const int i = fine.index(x, y);
            if (!fine.unknown[i]) continue;
            const float cx = std::clamp((x + 0.5f) / 2 - 0.5f, 0.0f, float(coarse.width - 1));
            const int x0 = int(cx), x1 = std::min(x0 + 1, coarse.width - 1);
            const float wx = cx - float(x0);
            const auto at = [&](int px, int py) { return coarse.colour[coarse.index(px, py)]; };
            const cv::Vec3f above = at(x0, y0) * (1 - wx) + at(x1, y0) * wx;
            const cv::Vec3f below = at(x0, y1) * (1 - wx) + at(x1, y1) * wx;
            fine.colour[i] = above * (1 - wy) + below * wy;
        }
    }
}

// An unknown pixel with its neighbours inside the picture.
struct Cell {
    int index;
    std::array<int, 4> neighbours;
    int count;
};

// Over-relaxed Gauss–Seidel sweeps over the unknown pixels, in two colours of a checkerboard so
// that each half reads only the other's newest values, until no value moves any more.
void relax(Level& level) {
    std::array<std::vector<Cell>, 2> cells;
    for (int y = 0; y < level.height; ++y)
        for (int x = 0; x < level.width; ++x) {
            const int i = level.index(x, y);
            if (!level.unknown[i]) continue;
            Cell cell{i, {}, 0};
            if (x > 0) cell.neighbours[cell.count++] = i - 1;
            if (x + 1 < level.width) cell.neighbours[cell.count++] = i + 1;
            if (y > 0) cell.neighbours[cell.count++] = i - level.width;
            if (y + 1 < level.height) cell.neighbours[cell.count++] = i + level.width;
            cells[(x + y) & 1].push_back(cell);
        }
    for (int sweep = 0; sweep < kMostSweeps; ++sweep) {
        float moved = 0;
        for (const auto& half : cells)
            for (const Cell& cell : half) {
                cv::Vec3f sum{};
                for (int k = 0; k < cell.count; ++k) sum += level.colour[cell.neighbours[k]];
                cv::Vec3f& value = level.colour[cell.index];
                const cv::Vec3f step = (sum / float(cell.count) - value) * kRelaxation;
                value += step;
                moved = std::max({moved, std::abs(step[0]), std::abs(step[1]), std::abs(step[2])});
            }
        if (moved < kSettled) return;
    }
}

// From the coarsest level up, each level started from the one below it.
void solve(Level& level) {
    if (!level.anyUnknown()) return;
    if (level.width > 1 || level.height > 1) {
        Level coarse = coarser(level);
        solve(coarse);
        seed(level, coarse);
    }
    relax(level);
}

}  // namespace

cv::Mat membraneFill(const cv::Mat& colour, const cv::Mat& marked) {
    CV_Assert(colour.type() == CV_8UC3 && marked.type() == CV_8UC1 && colour.size() == marked.size());
    cv::Mat filled = colour.clone();
    const int marks = cv::countNonZero(marked);
    if (marks == 0 || marks == int(marked.total())) return filled;
    Level level(colour.cols, colour.rows);
    for (int y = 0; y < colour.rows; ++y) {
        const auto* in = colour.ptr<cv::Vec3b>(y);
        const auto* mark = marked.ptr<std::uint8_t>(y);
        for (int x = 0; x < colour.cols; ++x) {
            const int i = level.index(x, y);
            level.colour[i] = cv::Vec3f(in[x][0], in[x][1], in[x][2]);
            level.unknown[i] = mark[x] != 0;
        }
    }
    solve(level);
    for (int y = 0; y < colour.rows; ++y) {
        auto* out = filled.ptr<cv::Vec3b>(y);
        const auto* mark = marked.ptr<std::uint8_t>(y);
        for (int x = 0; x < colour.cols; ++x)
            if (mark[x]) {
                const cv::Vec3f& v = level.colour[level.index(x, y)];
                out[x] = cv::Vec3b(cv::saturate_cast<std::uint8_t>(v[0]), cv::saturate_cast<std::uint8_t>(v[1]),
                                   cv::saturate_cast<std::uint8_t>(v[2]));
            }
    }
    return filled;
}

}  // namespace pellix
