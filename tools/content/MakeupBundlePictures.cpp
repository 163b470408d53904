#include "tools/content/MakeupBundlePictures.hpp"

#include <cmath>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tools/content/Random.hpp"
#include "tools/content/StickerCanvas.hpp"

namespace pellix::tools {
namespace fs = std::filesystem;
namespace {

constexpr int lipSide = 512;
constexpr int hairSide = 256;

void write(const fs::path& file, const cv::Mat& picture) {
    if (!cv::imwrite(file.string(), picture, {cv::IMWRITE_PNG_COMPRESSION, 1}))
        throw std::runtime_error("cannot write " + file.string());
}

Polygon joined(std::initializer_list<Polygon> parts) {
    Polygon out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The two lips of a mouth seen from the front: corners at 96 and 416, the line between the lips
// bowing a little at 272, the upper lip's bow peaking at 214, the lower lip's edge at 350.
Polygon upperLip() {
    const cv::Point2d left(96, 274), right(416, 274);
    return joined({bezier(left, {150, 250}, {190, 212}, {222, 214}), bezier({222, 214}, {238, 215}, {248, 229}, {256, 231}),
                   bezier({256, 231}, {264, 229}, {274, 215}, {290, 214}), bezier({290, 214}, {322, 212}, {362, 250}, right),
                   bezier(right, {350, 282}, {300, 276}, {256, 280}), bezier({256, 280}, {212, 276}, {162, 282}, left)});
}

Polygon lowerLip() {
    const cv::Point2d left(100, 277), right(412, 277);
    return joined({bezier(left, {162, 285}, {212, 279}, {256, 283}), bezier({256, 283}, {300, 279}, {350, 285}, right),
                   bezier(right, {372, 322}, {316, 352}, {256, 352}), bezier({256, 352}, {196, 352}, {140, 322}, left)});
}

cv::Mat maskOf(const Polygon& shape) {
    StickerCanvas canvas(lipSide, lipSide, 3);
    canvas.fill(roundedRect({0, 0, lipSide, lipSide}, 0), solid({0, 0, 0}));
    canvas.fill(shape, solid({1, 1, 1}));
    cv::Mat bgr;
    cv::cvtColor(canvas.picture(), bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// Skin in soft light with a natural, muted mouth: darker towards the line between the lips, a
// highlight on the lower lip, so each colour look shows its own hue on the lips' shading.
cv::Mat lipPicture() {
    StickerCanvas canvas(lipSide, lipSide, 3);
    canvas.fill(roundedRect({0, 0, lipSide, lipSide}, 0),
                radialGradient({256, 230}, 420, fromHex("F2CDB4"), fromHex("C99A7F")));
    const Rgb lip = fromHex("C07C78");
    canvas.fill(upperLip(), linearGradient({256, 214}, lip * 0.95, {256, 280}, lip * 0.72));
    canvas.fill(lowerLip(), linearGradient({256, 280}, lip * 0.74, {256, 352}, lip * 0.98));
    canvas.fill(ellipse({256, 318}, 62, 14), radialGradient({256, 318}, 62, fromHex("E8B8B0"), lip), 0.55);
    canvas.stroke(bezier({102, 276}, {200, 282}, {312, 282}, {410, 276}), 3.0, solid(lip * 0.45), false, 0.9);
    cv::Mat bgr;
    cv::cvtColor(canvas.picture(), bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// A lock of hair: strands from a wide top to a narrower, swaying tip, in mid browns with darker
// and lighter strands.
cv::Mat hairPicture() {
    StickerCanvas canvas(hairSide, hairSide, 3);
    Random random(0x4A1B7u);
    for (int i = 0; i < 260; ++i) {
        const double u = random.unit();
        const double top = 40 + 176 * u, tip = 84 + 88 * u + random.range(-6, 6);
        const double sway = random.range(-14, 14);
        const Polygon strand = bezier({top, 8}, {top + sway, 90}, {tip - 30 + sway, 170}, {tip, 248}, 40);
        const double shade = random.range(0.55, 1.25);
        canvas.stroke(strand, random.range(1.6, 3.2), solid(clamp01(fromHex("6A4430") * shade)), false, 0.85);
    }
    return canvas.picture();
}

}  // namespace

void writeMakeupBundlePictures(const fs::path& folder) {
    fs::create_directories(folder);
    write(folder / "lipthumb.png", lipPicture());
    write(folder / "mask_lip_upper.png", maskOf(upperLip()));
    write(folder / "mask_lip_lower.png", maskOf(lowerLip()));
    write(folder / "hair_thumb_texture.png", hairPicture());
}

}  // namespace pellix::tools
