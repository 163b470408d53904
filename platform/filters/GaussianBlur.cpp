#include "platform/filters/GaussianBlur.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/core/Parallel.hpp"
#include "platform/filters/FrameMemory.hpp"

namespace pellix::filters {
namespace {

// Up to this the Gaussian itself is cheap enough; above it the picture is blurred at a fraction
// of its size.
constexpr double kDirectSigmaLimit = 6.0;
constexpr int kGaussianBands = 8;

// The exact Gaussian, in row bands of one matrix: OpenCV reads the rows past a band from the whole
// picture, so the bands join without seams. A band works out its pixels otherwise than the whole
// picture does (in floating point rather than fixed point), so the bands are the same whatever
// the number of workers: eight at most, one per core of an eight-core machine.
void directGaussian(const cv::Mat& input, cv::Mat& output, double sigmaX, double sigmaY) {
    const int margin = static_cast<int>(std::ceil(sigmaY * 3)) + 1;
    const int grain = std::max(input.rows / kGaussianBands, 2 * margin);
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

// Where output pixel i reads the source: source position i × scale + offset.
struct Mapping {
    double scale, offset;
};

// The two source indices either side of each output index (kept within the source) and the
// weight of the second, 0 … 256.
struct Taps {
    std::vector<int> first, second, weight;
};

Taps tapsOf(int outputs, int sources, Mapping m) {
    Taps t{std::vector<int>(outputs), std::vector<int>(outputs), std::vector<int>(outputs)};
    for (int i = 0; i < outputs; ++i) {
        const double at = i * m.scale + m.offset, low = std::floor(at);
        t.first[i] = std::clamp(static_cast<int>(low), 0, sources - 1);
        t.second[i] = std::clamp(static_cast<int>(low) + 1, 0, sources - 1);
        t.weight[i] = static_cast<int>(std::lround((at - low) * 256));
    }
    return t;
}

// Bilinear enlargement of a small BGRA picture onto `output`, edges repeated: the source rows the
// output reads are widened once, kept at 1/128 of a level (each channel 15 bits of a 64-bit word
// per pixel), then each output row mixes its two widened rows and rounds once.
void enlargeBilinear(const cv::Mat& small, cv::Mat& output, Mapping horizontal, Mapping vertical) {
    const int width = output.cols;
    const Taps columns = tapsOf(width, small.cols, horizontal), rows = tapsOf(output.rows, small.rows, vertical);
    const int firstSource = rows.first.front(), lastSource = rows.second.back();
    // Eight bytes a pixel: a frame twice as wide holds a row.
    const cv::Mat widened = newFrameMatrix(lastSource - firstSource + 1, 2 * width);
    const auto spread = [](std::uint32_t p) {
        const std::uint64_t v = p;
        return (v & 0xff) | (v & 0xff00) << 8 | (v & 0xff0000) << 16 | (v & 0xff000000) << 24;
    };
    core::parallelFor(firstSource, lastSource + 1, 8, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            const auto* in = small.ptr<std::uint32_t>(r);
            auto* out = const_cast<std::uint64_t*>(reinterpret_cast<const std::uint64_t*>(widened.ptr(r - firstSource)));
            for (int x = 0; x < width; ++x) {
                const std::uint64_t w = std::uint64_t(columns.weight[x]);
                const std::uint64_t sum = spread(in[columns.first[x]]) * (256 - w) + spread(in[columns.second[x]]) * w;
                out[x] = (sum >> 1) & 0x7fff7fff7fff7fffu;
            }
        }
    });
    core::parallelFor(0, output.rows, 16, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* a = reinterpret_cast<const __m128i*>(widened.ptr(rows.first[y] - firstSource));
            const auto* b = reinterpret_cast<const __m128i*>(widened.ptr(rows.second[y] - firstSource));
            const int w = rows.weight[y];
            const __m128i weights = _mm_set1_epi32((w << 16) | (256 - w)), round = _mm_set1_epi32(1 << 14);
            std::uint8_t* out = output.ptr<std::uint8_t>(y);
            const auto mixed = [&](__m128i p, __m128i q) {
                const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi16(p, q), weights);
                const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi16(p, q), weights);
                return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(low, round), 15),
                                       _mm_srai_epi32(_mm_add_epi32(high, round), 15));
            };
            int x = 0;
            for (; x + 4 <= width; x += 4) {
                const __m128i first = mixed(_mm_loadu_si128(a + x / 2), _mm_loadu_si128(b + x / 2));
                const __m128i second = mixed(_mm_loadu_si128(a + x / 2 + 1), _mm_loadu_si128(b + x / 2 + 1));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_packus_epi16(first, second));
            }
            const auto* pa = reinterpret_cast<const std::uint16_t*>(a);
            const auto* pb = reinterpret_cast<const std::uint16_t*>(b);
            for (int i = 4 * x; i < 4 * width; ++i)
                out[i] = static_cast<std::uint8_t>((pa[i] * (256 - w) + pb[i] * w + (1 << 14)) >> 15);
        }
    });
}

// The mean of every k × k block of a BGRA picture whose sides are multiples of k: k rows summed
// sixteen bytes at a time, then k sums of each channel side by side.
cv::Mat boxMeans(const cv::Mat& input, int k) {
    cv::Mat small(input.rows / k, input.cols / k, CV_8UC4);
    const int bytes = input.cols * 4, area = k * k;
    const std::uint64_t half = area / 2, inverse = ((std::uint64_t(1) << 32) + area - 1) / area;
    core::parallelFor(0, small.rows, 4, [&](int y0, int y1) {
        std::vector<std::uint16_t> sums(static_cast<std::size_t>(bytes));
        for (int y = y0; y < y1; ++y) {
            std::fill(sums.begin(), sums.end(), std::uint16_t(0));
            for (int i = 0; i < k; ++i) {
                const std::uint8_t* row = input.ptr<std::uint8_t>(y * k + i);
                for (int j = 0; j < bytes; ++j) sums[j] = static_cast<std::uint16_t>(sums[j] + row[j]);
            }
            // A pixel's four sums are one 64-bit word; k of them added never carry between sums.
            std::uint8_t* out = small.ptr<std::uint8_t>(y);
            for (int x = 0; x < small.cols; ++x) {
                std::uint64_t total = 0;
                for (int j = 0; j < k; ++j) {
                    std::uint64_t pixel;
                    std::memcpy(&pixel, sums.data() + (x * k + j) * 4, sizeof pixel);
                    total += pixel;
                }
                for (int c = 0; c < 4; ++c)
                    out[4 * x + c] = static_cast<std::uint8_t>((((total >> (16 * c)) & 0xffff) + half) * inverse >> 32);
            }
        }
    });
    return small;
}

// The picture reduced to `size`, k times smaller: block means where the sides allow, else
// OpenCV's area average.
cv::Mat reduced(const cv::Mat& input, int k, cv::Size size) {
    if (k * k * 255 < 65536 && input.cols % k == 0 && input.rows % k == 0 && size == cv::Size(input.cols / k, input.rows / k))
        return boxMeans(input, k);
    cv::Mat small;
    cv::resize(input, small, size, 0, 0, cv::INTER_AREA);
    return small;
}

// A wide Gaussian as: area average down by k, a narrower Gaussian, bilinear back up. The average
// (a box of k) and the bilinear step (a tent of 2k) add their variances, (k² − 1) / 12 and
// k² / 6, which the narrow Gaussian leaves room for; together they are a Gaussian to within a
// few levels.
void reducedGaussian(const cv::Mat& input, cv::Mat& output, double sigma) {
    const int k = std::clamp(static_cast<int>(sigma / 3), 2, 16);
    const int width = std::max(1, static_cast<int>(std::lround(double(input.cols) / k)));
    const int height = std::max(1, static_cast<int>(std::lround(double(input.rows) / k)));
    const cv::Mat small = reduced(input, k, {width, height});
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
    enlargeBilinear(blurred, output, {fx, 0.5 * fx - 0.5 + margin}, {fy, 0.5 * fy - 0.5 + margin});
}

}  // namespace

void gaussianBlur(const img::Bitmap& source, img::Bitmap& destination, double sigma) {
    if (source.mat().empty()) return;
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

void gaussianBlurGrey(const cv::Mat& source, cv::Mat& destination, double sigma) {
    if (source.empty()) return;
    if (!(sigma > 0) || sigma > kDirectSigmaLimit) {
        // The wide blur's steps work on four channels: the grey goes through them as a picture.
        cv::Mat bgra;
        cv::cvtColor(source, bgra, cv::COLOR_GRAY2BGRA);
        img::Bitmap picture(bgra);
        gaussianBlur(picture, picture, sigma);
        cv::extractChannel(picture.mat(), destination, 0);
        return;
    }
    const cv::Mat input = source.data == destination.data ? source.clone() : source;
    destination.create(input.size(), CV_8UC1);
    directGaussian(input, destination, sigma, sigma);
}

}  // namespace pellix::filters
