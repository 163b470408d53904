#include "effects/OpenCVUtils.hpp"

#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "face/UprightPixels.hpp"
#include "platform/core/Console.hpp"
#include "platform/filters/GaussianBlur.hpp"

namespace pellix {
namespace {

// What the inpainting reads beyond the painted area.
int reach(double radius) { return int(std::ceil(radius)) + 1; }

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

// The colour of a part of the picture with the painted pixels of the same part of the mask filled
// in, worked at 1/step of the size: BGR.
cv::Mat inpainted(const cv::Mat& picture, const cv::Mat& mask, const cv::Rect& box, int step) {
    cv::Mat colour, painted;
    cv::cvtColor(picture(box), colour, cv::COLOR_BGRA2BGR);
    cv::cvtColor(mask(box), painted, cv::COLOR_BGRA2GRAY);
    painted = painted > 0;
    cv::Mat filled;
    if (step <= 1) {
        cv::inpaint(colour, painted, filled, OpenCVUtils::kInpaintRadius, cv::INPAINT_NS);
        return filled;
    }
    const cv::Size small(std::max(1, box.width / step), std::max(1, box.height / step));
    cv::Mat reduced, reducedPaint, enlarged;
    cv::resize(colour, reduced, small, 0, 0, cv::INTER_AREA);
    cv::resize(painted, reducedPaint, small, 0, 0, cv::INTER_AREA);
    cv::inpaint(reduced, reducedPaint > 0, filled, std::max(1.0, OpenCVUtils::kInpaintRadius / step), cv::INPAINT_NS);
    cv::resize(filled, enlarged, box.size(), 0, 0, cv::INTER_LINEAR);
    enlarged.copyTo(colour, painted);
    return colour;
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
        inpainted(pixels.mat(), painted.mat(), work, 1).copyTo(out(work));
    }
    return UIImageFromCVMat(out, picture);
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
    const cv::Rect work = grown(box, reach(kInpaintRadius) + int(std::ceil(3 * blur)), size);
    const int step = std::max(1, int(blur * 0.8));
    cv::Mat colour = inpainted(pixels.mat(), painted.mat(), work, step), bgra;
    cv::cvtColor(colour, bgra, cv::COLOR_BGR2BGRA);
    // Only what the mask can show is blurred, through a view of the filled-in box that the blur
    // reads past, as it does blurring the whole box in bands of rows.
    const cv::Rect shown = touchedBox(painted.mat(), work) | touchedBox(showing.mat(), work);
    const img::Bitmap filled(bgra(shown - work.tl()));
    img::Bitmap patch(shown.width, shown.height);
    filters::gaussianBlur(filled, patch, blur);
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
