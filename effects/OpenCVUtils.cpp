#include "effects/OpenCVUtils.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <vector>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "effects/MembraneFill.hpp"
#include "face/UprightPixels.hpp"
#include "platform/core/Console.hpp"
#include "platform/filters/GaussianBlur.hpp"

namespace pellix {
namespace {

// What the inpainting reads beyond the painted area.
int reach(double radius) { return int(std::ceil(radius)) + 1; }

// What the heal's fill reads beyond the painted area: the pixels around it.
constexpr int kFillReach = 1;

// Where `mask` (premultiplied BGRA) has paint inside `area`: its bounding box in the whole mask.
cv::Rect paintedBox(const cv::Mat& mask, const cv::Rect& area) {
    cv::Mat grey;
    cv::cvtColor(mask(area), grey, cv::COLOR_BGRA2GRAY);
    const cv::Rect box = cv::boundingRect(grey);
    return box.empty() ? cv::Rect() : box + area.tl();
}

// Where `mask` has anything at all (in any channel) inside `area`: what a blend through it can
// show, in the whole mask.
cv::Rect touchedBox(const cv::Mat& mask, const cv::Rect& area) {
    const cv::Rect bytes = cv::boundingRect(mask(area).reshape(1));
    if (bytes.empty()) return {};
    const int x0 = bytes.x / 4, x1 = (bytes.x + bytes.width + 3) / 4;
    return cv::Rect(x0, bytes.y, x1 - x0, bytes.height) + area.tl();
}

// The box grown by `margin` on every side, cut to `size`.
cv::Rect grown(const cv::Rect& box, int margin, cv::Size size) {
    return cv::Rect(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin) &
           cv::Rect(cv::Point(), size);
}

// A part of the picture (BGR) and where the same part of the mask is painted.
std::pair<cv::Mat, cv::Mat> colourAndPaint(const cv::Mat& picture, const cv::Mat& mask, const cv::Rect& box) {
    cv::Mat colour, painted;
    cv::cvtColor(picture(box), colour, cv::COLOR_BGRA2BGR);
    cv::cvtColor(mask(box), painted, cv::COLOR_BGRA2GRAY);
    return {colour, painted > 0};
}

// The colour of a part of the picture with the painted pixels of the same part of the mask filled
// in by OpenCV's inpainting: BGR.
cv::Mat inpainted(const cv::Mat& picture, const cv::Mat& mask, const cv::Rect& box) {
    const auto [colour, painted] = colourAndPaint(picture, mask, box);
    cv::Mat filled;
    cv::inpaint(colour, painted, filled, OpenCVUtils::kInpaintRadius, cv::INPAINT_NS);
    return filled;
}

// The gap left between the painted box and the skin whose grain a heal borrows.
constexpr int kGrainGap = 4;
// The grain is the detail finer than this share of the patch's blur: the skin's pores, not its
// highlights and creases.
constexpr double kGrainShare = 0.4;

// How far from the painted box the grain is borrowed, and what the blur of the grain reads.
int grainReach(const cv::Rect& painted, double blur) {
    return std::max(painted.width, painted.height) + kGrainGap + reach(3 * blur);
}

// The grain of a part of the picture: what a blur takes away from it, per channel, signed.
cv::Mat grainOf(const cv::Mat& picture, const cv::Mat& blurred, const cv::Rect& part) {
    cv::Mat grain;
    cv::subtract(picture(part), blurred(part), grain, cv::noArray(), CV_16SC4);
    return grain;
}

// Its strength: the spread of the grain's green channel.
double strengthOf(const cv::Mat& grain, const cv::Mat& where = cv::Mat()) {
    cv::Mat green;
    cv::extractChannel(grain, green, 1);
    cv::Scalar mean, spread;
    cv::meanStdDev(green, mean, spread, where);
    return spread[0];
}

// The side of the tiles the borrowed grain is moved about in: about the size of a pore.
constexpr int kGrainTile = 2;

// The grain with its tiles shuffled (a fixed shuffle that moves every tile, each to one place):
// it keeps its strength and its fine texture, while a crease, a hair or an edge that ran through
// the neighbour it came from no longer runs through the patch as a line. An odd last row or
// column stays where it is.
cv::Mat scattered(const cv::Mat& grain) {
    const int columns = grain.cols / kGrainTile, tiles = columns * (grain.rows / kGrainTile);
    std::vector<int> order(static_cast<std::size_t>(std::max(tiles, 0)));
    std::iota(order.begin(), order.end(), 0);
    std::uint32_t state = 0x9E3779B9u;
    for (int i = tiles - 1; i > 0; --i) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        std::swap(order[std::size_t(i)], order[state % std::uint32_t(i + 1)]);
    }
    cv::Mat out = grain.clone();
    const auto tile = [&](int k) {
        return cv::Rect((k % columns) * kGrainTile, (k / columns) * kGrainTile, kGrainTile, kGrainTile);
    };
    for (int k = 0; k < tiles; ++k) grain(tile(order[std::size_t(k)])).copyTo(out(tile(k)));
    return out;
}

// How far the borrowed grain may stray from none, in spreads of its own: fine texture keeps to
// a couple of them, the deep lines of a crease or a hair go far beyond.
constexpr double kGrainReach = 2.5;

// The grain held within `kGrainReach` of its typical spread (taken from the middle of its green
// values, which the few deep lines do not sway): what was a line of the neighbour, scattered,
// would otherwise dot the patch with dark specks.
void tame(cv::Mat& grain) {
    cv::Mat green;
    cv::extractChannel(grain, green, 1);
    std::vector<short> sizes(green.begin<short>(), green.end<short>());
    for (short& v : sizes) v = short(std::abs(v));
    const auto middle = sizes.begin() + std::ptrdiff_t(sizes.size() / 2);
    std::nth_element(sizes.begin(), middle, sizes.end());
    // The median of the sizes is 0.674 spreads for grain that scatters normally.
    const double limit = std::max(1.0, kGrainReach * *middle / 0.674);
    cv::min(grain, cv::Scalar::all(limit), grain);
    cv::max(grain, cv::Scalar::all(-limit), grain);
}

// The fine grain the blurred, filled-in patch lacks, borrowed from beside the painted area: from
// the neighbour (left, right, above or below, one painted box away) that has no paint and whose
// grain is the nearest in strength to the skin's around the paint, scattered and tamed. Without such a
// neighbour (paint at the picture's edges on every side) the patch stays as it is.
void addGrain(img::Bitmap& patch, const cv::Point& at, const cv::Mat& picture, const cv::Mat& mask,
              const cv::Rect& painted, double blur) {
    const cv::Rect whole(cv::Point(), picture.size());
    const cv::Rect shown(at, patch.mat().size());
    const int far = grainReach(painted, blur);
    const cv::Rect area = cv::Rect(shown.x - far, shown.y - far, shown.width + 2 * far, shown.height + 2 * far) & whole;
    img::Bitmap blurred(area.width, area.height);
    filters::gaussianBlur(img::Bitmap(picture(area)), blurred, kGrainShare * blur);
    const cv::Mat local = picture(area), smooth = blurred.mat();
    cv::Mat paint;
    cv::cvtColor(mask(area), paint, cv::COLOR_BGRA2GRAY);
    const auto inArea = [&](const cv::Rect& r) { return r - area.tl(); };
    const cv::Mat around = paint(inArea(shown)) == 0;
    const double skin = cv::countNonZero(around) > 0 ? strengthOf(grainOf(local, smooth, inArea(shown)), around) : -1;
    std::optional<cv::Rect> best;
    double bestMiss = 0;
    const int dx = painted.width + kGrainGap, dy = painted.height + kGrainGap;
    for (const cv::Point shift : {cv::Point(-dx, 0), cv::Point(dx, 0), cv::Point(0, -dy), cv::Point(0, dy)}) {
        const cv::Rect from = shown + shift;
        if ((from & area) != from || cv::countNonZero(paint(inArea(from))) > 0) continue;
        const double miss = std::abs(strengthOf(grainOf(local, smooth, inArea(from))) - skin);
        if (!best || miss < bestMiss) best = from, bestMiss = miss;
    }
    if (!best) return;
    cv::Mat sum;
    cv::Mat grain = scattered(grainOf(local, smooth, inArea(*best)));
    tame(grain);
    cv::add(patch.mat(), grain, sum, cv::noArray(), CV_16SC4);
    sum.convertTo(patch.mat(), CV_8UC4);
    patch.mat().reshape(1, int(patch.mat().total())).col(3).setTo(255);
}

bool sameSize(const img::Bitmap& a, const img::Bitmap& b) {
    if (a.width() == b.width() && a.height() == b.height()) return true;
    core::log("OpenCVUtils: the mask is not the picture's size; nothing is healed");
    return false;
}

}  // namespace

img::ImagePtr OpenCVUtils::applyInPaintAfterMaskUpdateOn(const img::ImagePtr& picture, const img::ImagePtr& mask) {
    if (!picture || !mask || !picture->pixels() || !mask->pixels()) return nullptr;
    const img::Bitmap pixels = uprightPixels(*picture), painted = uprightPixels(*mask);
    if (!sameSize(pixels, painted)) return nullptr;
    char line[96];
    std::snprintf(line, sizeof line, "orig: %d, orig2: %d, mask: %d, gray: %d", 4, 3, 4, 1);
    core::log(line);
    cv::Mat out;
    cv::cvtColor(pixels.mat(), out, cv::COLOR_BGRA2BGR);
    const cv::Rect whole(cv::Point(), out.size());
    const cv::Rect box = paintedBox(painted.mat(), whole);
    if (!box.empty()) {
        const cv::Rect work = grown(box, reach(kInpaintRadius), out.size());
        inpainted(pixels.mat(), painted.mat(), work).copyTo(out(work));
    }
    return UIImageFromCVMat(out, picture);
}

int OpenCVUtils::healReach(cv::Size painted, double blurRadius) {
    const double blur = std::max(0.0, blurRadius);
    return kFillReach + reach(3 * blur) + grainReach(cv::Rect(cv::Point(), painted), blur);
}

std::optional<OpenCVUtils::HealPatch> OpenCVUtils::healedPatch(const img::Image& picture, const img::Image& mask,
                                                                 std::optional<core::Rect2D> within, double blurRadius,
                                                                 const img::Image* shownThrough) {
    if (!picture.pixels() || !mask.pixels()) return std::nullopt;
    if (shownThrough && !shownThrough->pixels()) return std::nullopt;
    const img::Bitmap pixels = uprightPixels(picture), painted = uprightPixels(mask);
    const img::Bitmap showing = shownThrough ? uprightPixels(*shownThrough) : painted;
    if (!sameSize(pixels, painted) || !sameSize(pixels, showing)) return std::nullopt;
    const cv::Size size = pixels.mat().size();
    cv::Rect area(cv::Point(), size);
    if (within) {
        const core::Rect2D r = within->standardized();
        area &= cv::Rect(cv::Point(int(std::floor(r.minX())), int(std::floor(r.minY()))),
                         cv::Point(int(std::ceil(r.maxX())), int(std::ceil(r.maxY()))));
    }
    if (area.empty()) return std::nullopt;
    const cv::Rect box = paintedBox(painted.mat(), area);
    if (box.empty()) return std::nullopt;
    const double blur = std::max(0.0, blurRadius);
    const cv::Rect work = grown(box, kFillReach + int(std::ceil(3 * blur)), size);
    // Filled as a membrane rather than by inpainting: on an area as wide as the brush at the
    // editor's fitted zoom, the inpainting's fronts from either side meet in a seam.
    const auto [colour, paint] = colourAndPaint(pixels.mat(), painted.mat(), work);
    cv::Mat bgra;
    cv::cvtColor(membraneFill(colour, paint), bgra, cv::COLOR_BGR2BGRA);
    // Only what the mask can show is blurred, through a view of the filled-in box that the blur
    // reads past, as it does blurring the whole box in bands of rows.
    const cv::Rect shown = touchedBox(painted.mat(), work) | touchedBox(showing.mat(), work);
    const img::Bitmap filled(bgra(shown - work.tl()));
    img::Bitmap patch(shown.width, shown.height);
    filters::gaussianBlur(filled, patch, blur);
    addGrain(patch, shown.tl(), pixels.mat(), painted.mat(), box, blur);
    return HealPatch{shown.tl(), patch};
}

img::ImagePtr OpenCVUtils::UIImageFromCVMat(const cv::Mat& matrix, const img::ImagePtr& reference) {
    if (matrix.empty() || matrix.depth() != CV_8U) return nullptr;
    cv::Mat bgra;
    switch (matrix.channels()) {
        case 1: cv::cvtColor(matrix, bgra, cv::COLOR_GRAY2BGRA); break;
        case 3: cv::cvtColor(matrix, bgra, cv::COLOR_BGR2BGRA); break;
        case 4: bgra = matrix.clone(); bgra.reshape(1, int(bgra.total())).col(3).setTo(255); break;
        default: return nullptr;
    }
    return img::Image::make(img::Bitmap(bgra), reference ? reference->scale() : 1);
}

cv::Mat OpenCVUtils::cvMatFromUIImage(const img::ImagePtr& picture) {
    if (!picture || !picture->pixels()) return cv::Mat();
    cv::Mat out = picture->uprightBitmap().mat();
    out.reshape(1, int(out.total())).col(3).setTo(255);
    return out;
}

}  // namespace pellix
