#include "platform/filters/GaussianBlur.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/core/Parallel.hpp"

namespace pellix::filters {
namespace {

// Up to this the Gaussian itself is cheap enough; above it the picture is blurred at a fraction
// of its size.
constexpr double kDirectSigmaLimit = 6.0;

// The exact Gaussian, in row bands of one matrix: OpenCV reads the rows past a band from the whole
// picture, so the bands join without seams.
void directGaussian(const cv::Mat& input, cv::Mat& output, double sigmaX, double sigmaY) {
    const int margin = static_cast<int>(std::ceil(sigmaY * 3)) + 1;
    const int grain = std::max(input.rows / std::max(1, core::workerCount()), 2 * margin);
    core::parallelFor(0, input.rows, grain, [&](int y0, int y1) {
        cv::Mat band = output.rowRange(y0, y1);
        cv::GaussianBlur(input.rowRange(y0, y1), band, cv::Size(0, 0), sigmaX, sigmaY, cv::BORDER_REPLICATE);
    });
}

// The reduced picture framed by `margin` reduced pixels of what lies beyond the picture's edges
// at full size: its edge rows and columns repeated (not the edge blocks' averages, which would
// pull the edge pixels' colour inwards).
cv::Mat framedReduction(const cv::Mat& input, const cv::Mat& small, int margin) {
    const int w = small.cols, h = small.rows;
    cv::Mat framed;
    cv::copyMakeBorder(small, framed, margin, margin, margin, margin, cv::BORDER_REPLICATE);
    cv::Mat top, bottom, left, right;
    cv::resize(input.row(0), top, {w, 1}, 0, 0, cv::INTER_AREA);
    cv::resize(input.row(input.rows - 1), bottom, {w, 1}, 0, 0, cv::INTER_AREA);
    cv::resize(input.col(0), left, {1, h}, 0, 0, cv::INTER_AREA);
    cv::resize(input.col(input.cols - 1), right, {1, h}, 0, 0, cv::INTER_AREA);
    for (int i = 0; i < margin; ++i) {
        top.copyTo(framed(cv::Rect(margin, i, w, 1)));
        bottom.copyTo(framed(cv::Rect(margin, margin + h + i, w, 1)));
        left.copyTo(framed(cv::Rect(i, margin, 1, h)));
        right.copyTo(framed(cv::Rect(margin + w + i, margin, 1, h)));
    }
    const auto corner = [&](int x, int y) {
        const cv::Vec4b p = input.at<cv::Vec4b>(y, x);
        return cv::Scalar(p[0], p[1], p[2], p[3]);
    };
    framed(cv::Rect(0, 0, margin, margin)).setTo(corner(0, 0));
    framed(cv::Rect(margin + w, 0, margin, margin)).setTo(corner(input.cols - 1, 0));
    framed(cv::Rect(0, margin + h, margin, margin)).setTo(corner(0, input.rows - 1));
    framed(cv::Rect(margin + w, margin + h, margin, margin)).setTo(corner(input.cols - 1, input.rows - 1));
    return framed;
}

// A wide Gaussian as: area average down by k, a narrower Gaussian, bilinear back up. The average
// (a box of k) and the bilinear step (a tent of 2k) add their variances, (k² − 1) / 12 and
// k² / 6, which the narrow Gaussian leaves room for; together they are a Gaussian to within a
// few levels.
void reducedGaussian(const cv::Mat& input, cv::Mat& output, double sigma) {
    const int k = std::clamp(static_cast<int>(sigma / 3), 2, 16);
    const int width = std::max(1, static_cast<int>(std::lround(double(input.cols) / k)));
    const int height = std::max(1, static_cast<int>(std::lround(double(input.rows) / k)));
    cv::Mat small;
    cv::resize(input, small, {width, height}, 0, 0, cv::INTER_AREA);
    const auto reducedSigma = [&](double factor) {
        const double added = (factor * factor - 1) / 12 + factor * factor / 6;
        return std::sqrt(std::max(sigma * sigma - added, 0.25)) / factor;
    };
    const double sx = reducedSigma(double(input.cols) / width), sy = reducedSigma(double(input.rows) / height);
    const int margin = static_cast<int>(std::ceil(3 * std::max(sx, sy))) + 1;
    const cv::Mat framed = framedReduction(input, small, margin);
    cv::Mat blurred(framed.size(), framed.type());
    directGaussian(framed, blurred, sx, sy);
    // Bilinear back to full size, reading the frame too so that the edges are as right as the rest.
    const double fx = double(width) / input.cols, fy = double(height) / input.rows;
    const cv::Matx23d toReduced(fx, 0, 0.5 * fx - 0.5 + margin, 0, fy, 0.5 * fy - 0.5 + margin);
    cv::warpAffine(blurred, output, toReduced, input.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
}

}  // namespace

void gaussianBlur(const img::Bitmap& source, img::Bitmap& destination, double sigma) {
    if (!(sigma > 0)) {
        if (destination.mat().data != source.mat().data) source.mat().copyTo(destination.mat());
        return;
    }
    cv::Mat output = destination.mat();
    if (sigma > kDirectSigmaLimit) {
        reducedGaussian(source.mat(), output, sigma);
        return;
    }
    const cv::Mat input = source.mat().data == output.data ? source.mat().clone() : source.mat();
    directGaussian(input, output, sigma, sigma);
}

}  // namespace pellix::filters
