/*
 * Measures how busy a lightness plane is around each pixel, and sums up a plane under a mask as
 * one number. Both measures take a high-pass response, drop its sign and average it over the
 * window.
 */
#include "platform/ml/Texture.hpp"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace pellix::ml {
namespace {
constexpr double kGrainSigma = 1;  // pixels
}  // namespace

cv::Mat localTexture(const cv::Mat& lightness, int window) {
    cv::Mat laplacian, energy;
    cv::Laplacian(lightness, laplacian, CV_32F);
    // Squared before averaging so that opposite signs do not cancel: responses of 3 and -3 average
    // to 0, but their root mean square is 3.
    cv::blur(laplacian.mul(laplacian), energy, {window, window});
    cv::sqrt(energy, energy);
    return energy;
}

cv::Mat fineGrain(const cv::Mat& lightness, int window) {
    cv::Mat blurred, grain;
    cv::GaussianBlur(lightness, blurred, cv::Size(), kGrainSigma);
    cv::absdiff(lightness, blurred, grain);
    cv::blur(grain, grain, {window, window});
    return grain;
}

// The mask holds 8-bit values, nonzero meaning inside, and must cover the whole of `values`. An
// even count gives the upper middle value.
float medianOver(const cv::Mat& values, const cv::Mat& mask, float none) {
    std::vector<float> picked;
    for (int y = 0; y < values.rows; ++y) {
        const auto* inside = mask.ptr<std::uint8_t>(y);
        const float* v = values.ptr<float>(y);
        for (int x = 0; x < values.cols; ++x)
            if (inside[x]) picked.push_back(v[x]);
    }
    if (picked.empty()) return none;
    auto middle = picked.begin() + picked.size() / 2;
    std::nth_element(picked.begin(), middle, picked.end());
    return *middle;
}

}  // namespace pellix::ml
