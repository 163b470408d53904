/*
 * Finds skin by turning reference colours into HSV windows and marking pixels that fall in one of
 * them, and combines masks bit by bit. `skinMask` picks the windows, `inAnyWindow` tests the
 * picture against them in parallel, and a closing and a small blur then finish the mask;
 * `detectSkinFrom` wraps this for images. The combining functions share one template that takes
 * the operation as a callable. No state is kept between calls.
 */
#include "face/ImageProcessorOpenCV.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <string>

#include "face/UprightPixels.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Parallel.hpp"

namespace pellix {
namespace {

// Changing the closing or softening sides below also changes how far a pixel's influence spreads;
// the assertion then fails until `skinMaskReach` is updated. Now it is 2 * 5 + 1 = 11.
constexpr int kHueMargin = 10, kSaturationMargin = 65, kSaturationFloor = 10, kValueFloor = 50;
constexpr int kClosingSide = 11, kSofteningSide = 3;
// Dilation and erosion each reach half the closing's side, the softening half its own.
static_assert(ImageProcessorOpenCV::skinMaskReach == 2 * (kClosingSide / 2) + kSofteningSide / 2);

bool inSkinRange(int h, int s, int v) { return h >= 0 && h <= 25 && s >= 59 && s <= 173 && v >= 50 && v <= 255; }

// The picture's colour bytes as BGR, alpha dropped.
cv::Mat colourOf(const img::Image& picture) {
    cv::Mat bgr;
    cv::cvtColor(uprightPixels(picture).mat(), bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// Accepts a one-channel mask or a BGR picture; both conversions fill alpha with 255.
img::ImagePtr opaqueFrom(const cv::Mat& bgr, double scale) {
    cv::Mat bgra;
    cv::cvtColor(bgr, bgra, bgr.channels() == 1 ? cv::COLOR_GRAY2BGRA : cv::COLOR_BGR2BGRA);
    return img::Image::make(img::Bitmap(bgra), scale);
}

// `combine` receives two BGR matrices of equal size and fills the third. The result takes its
// scale from the first picture.
template <class Combine>
img::ImagePtr combined(const img::Image& first, const img::Image& second, Combine combine) {
    const cv::Mat a = colourOf(first), b = colourOf(second);
    if (a.size() != b.size()) {
        core::log("ImageProcessorOpenCV: masks of different sizes cannot be combined");
        return nullptr;
    }
    cv::Mat out;
    combine(a, b, out);
    return opaqueFrom(out, first.scale());
}

// 255 where a pixel of an 8-bit HSV picture lies in any of the windows, else 0: one pass, each
// channel's value looked up as the set of windows (up to 64 at a time) that admit it. Rows across the cores.
cv::Mat inAnyWindow(const cv::Mat& hsv, const std::vector<ImageProcessorOpenCV::HsvWindow>& windows) {
    cv::Mat mask = cv::Mat::zeros(hsv.size(), CV_8U);
    for (std::size_t first = 0; first < windows.size(); first += 64) {
        // Bit k of a table entry says that window k of this batch admits that value. A pixel
        // passes only if one bit survives all three lookups, so the hue of one window cannot pair
        // with the saturation of another. With hues 0 to 15 in window 0 and 175 to 180 in window
        // 1, hue 178 leaves only bit 1 to be checked.
        std::array<std::array<std::uint64_t, 256>, 3> admits{};
        for (std::size_t k = first; k < std::min(windows.size(), first + 64); ++k)
            for (int c = 0; c < 3; ++c) {
                // Bounds are clamped to a byte so they can index the tables; the counter is an
                // int, so the loop also ends when the upper bound is 255.
                const int low = cv::saturate_cast<std::uint8_t>(windows[k].lower[c]);
                const int high = cv::saturate_cast<std::uint8_t>(windows[k].upper[c]);
                for (int value = low; value <= high; ++value) admits[c][value] |= std::uint64_t(1) << (k - first);
            }
        core::parallelFor(0, hsv.rows, core::rowGrainFor(hsv.cols), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* p = hsv.ptr<std::uint8_t>(y);
                std::uint8_t* out = mask.ptr<std::uint8_t>(y);
                // Matches only ever set 255 and never clear it, so later batches of windows add to
                // earlier ones.
                for (int x = 0; x < hsv.cols; ++x, p += 3)
                    if (admits[0][p[0]] & admits[1][p[1]] & admits[2][p[2]]) out[x] = 255;
            }
        });
    }
    return mask;
}

}  // namespace

std::vector<ImageProcessorOpenCV::HsvWindow> ImageProcessorOpenCV::windowsOf(int h, int s) {
    // s = 100 gives a lower bound of 35, while s = 70 would give 5 and is raised to 10.
    const int saturation = s - kSaturationMargin > kSaturationFloor ? s - kSaturationMargin : kSaturationFloor;
    const auto window = [&](int lowHue, int highHue) {
        return HsvWindow{cv::Scalar(lowHue, saturation, kValueFloor), cv::Scalar(highHue, 255, 255)};
    };
    if (h > kHueMargin && h <= 180 - kHueMargin) return {window(h - kHueMargin, h + kHueMargin)};
    // Hue is circular, so h = 5 yields 0 to 15 and 175 to 180. At the other end h = 175 yields 165
    // to 180 and 0 to 5. The order matters: `skinMask` uses only the first window in its fallback.
    if (h <= kHueMargin) return {window(0, h + kHueMargin), window(h + 180 - kHueMargin, 180)};
    return {window(h - kHueMargin, 180), window(0, (h + kHueMargin) % 180)};
}

cv::Mat ImageProcessorOpenCV::skinMask(const cv::Mat& premultipliedBGRA, const double* colours, int colourCount) {
    cv::Mat hsv;
    // The conversion ignores the fourth channel. Premultiplied transparent pixels are black, with
    // value 0, and so fall below the value floor of 50.
    cv::cvtColor(premultipliedBGRA, hsv, cv::COLOR_BGR2HSV);
    const auto reference = [&](int i) {
        // Fractions are cut off before the range test, so a hue of 25.9 counts as 25 and is
        // accepted.
        return std::array<int, 3>{int(colours[3 * i]), int(colours[3 * i + 1]), int(colours[3 * i + 2])};
    };
    std::vector<HsvWindow> windows;
    int applied = 0;
    for (int i = 0; i < colourCount; ++i) {
        const auto [h, s, v] = reference(i);
        if (!inSkinRange(h, s, v)) continue;
        core::log("Skin in range");
        for (const HsvWindow& w : windowsOf(h, s)) windows.push_back(w);
        ++applied;
    }
    // Reached when no reference passed the range test, so that the mask is still built from one
    // window.
    if (applied == 0) {
        core::log("Skin out range");
        if (colourCount > 0) {
            const auto [h, s, v] = reference(0);
            windows.push_back(windowsOf(h, s).front());
        } else {
            windows.push_back({cv::Scalar(0, 58, 50), cv::Scalar(25, 173, 255)});
        }
    }
    core::log("Color applied " + std::to_string(applied));
    cv::Mat mask = inAnyWindow(hsv, windows);
    const cv::Mat ellipse = cv::getStructuringElement(cv::MORPH_ELLIPSE, {kClosingSide, kClosingSide});
    // Dilating first fills gaps narrower than the ellipse, and eroding with the same ellipse then
    // brings the outlines back. The reverse order would remove small specks instead.
    cv::dilate(mask, mask, ellipse);
    cv::erode(mask, mask, ellipse);
    // A sigma of 0 lets OpenCV derive it from the kernel side. After this the mask holds grey
    // levels along its edges, not just 0 and 255.
    cv::GaussianBlur(mask, mask, {kSofteningSide, kSofteningSide}, 0, 0, cv::BORDER_REFLECT_101);
    return mask;
}

img::ImagePtr ImageProcessorOpenCV::detectSkinFrom(const img::Image& picture, const double* colours, int colourCount) {
    return opaqueFrom(skinMask(uprightPixels(picture).mat(), colours, colourCount), picture.scale());
}

// On soft edges this is a bitwise result, not the maximum: 128 and 64 give 192.
img::ImagePtr ImageProcessorOpenCV::orImage(const img::Image& first, const img::Image& second) {
    return combined(first, second, [](const cv::Mat& a, const cv::Mat& b, cv::Mat& out) { cv::bitwise_or(a, b, out); });
}

// Likewise not the minimum: 128 and 64 share no bit and give 0, whereas white keeps the other
// mask's value unchanged.
img::ImagePtr ImageProcessorOpenCV::andImage(const img::Image& first, const img::Image& second) {
    return combined(first, second, [](const cv::Mat& a, const cv::Mat& b, cv::Mat& out) { cv::bitwise_and(a, b, out); });
}

}  // namespace pellix
