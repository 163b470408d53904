#include "platform/ml/ColourOdds.hpp"

#include <algorithm>

#include "platform/core/Parallel.hpp"

namespace pellix::ml {
namespace {

// Lightness in 16 bins (about 6 L* wide), a* and b* in 32 (about 8 wide).
constexpr int kLightShift = 4, kShift = 3;
constexpr int kLightBins = 256 >> kLightShift, kBins = 256 >> kShift;
constexpr int kSizes[] = {kLightBins, kBins, kBins};
constexpr int kStrides[] = {kBins * kBins, kBins, 1};
// Fewer pixels than this in a set tell nothing of its colours.
constexpr int kLeastPixels = 50;
// The share of a set spread evenly over every bin: colours far from all it holds are not
// impossible, only unlikely.
constexpr float kFloorShare = 0.02f;

int binOf(const cv::Vec3b& c) { return ((c[0] >> kLightShift) * kBins + (c[1] >> kShift)) * kBins + (c[2] >> kShift); }

// The shares of a set's colours per bin, smoothed along each axis by a binomial kernel (about a
// bin either way); empty for a set too small.
std::vector<float> shares(const cv::Mat& lab, const cv::Mat& set) {
    std::vector<float> counts(kLightBins * kBins * kBins, 0.0f);
    int total = 0;
    for (int y = 0; y < lab.rows; ++y) {
        const auto* colour = lab.ptr<cv::Vec3b>(y);
        const auto* in = set.ptr<std::uint8_t>(y);
        for (int x = 0; x < lab.cols; ++x)
            if (in[x]) ++counts[binOf(colour[x])], ++total;
    }
    if (total < kLeastPixels) return {};
    constexpr float kernel[] = {1.0f / 16, 4.0f / 16, 6.0f / 16, 4.0f / 16, 1.0f / 16};
    std::vector<float> smoothed(counts.size());
    for (int axis = 0; axis < 3; ++axis) {
        const int stride = kStrides[axis], size = kSizes[axis];
        for (int i = 0; i < int(counts.size()); ++i) {
            const int at = (i / stride) % size;
            float sum = 0;
            for (int k = std::max(-2, -at); k <= std::min(2, size - 1 - at); ++k) sum += kernel[k + 2] * counts[i + k * stride];
            smoothed[i] = sum;
        }
        counts.swap(smoothed);
    }
    const float floor = kFloorShare / float(counts.size());
    for (float& c : counts) c = c / float(total) * (1 - kFloorShare) + floor;
    return counts;
}

}  // namespace

ColourOdds::ColourOdds(const cv::Mat& lab, const cv::Mat& these, const cv::Mat& those)
    : these_(shares(lab, these)), those_(shares(lab, those)) {}

cv::Mat ColourOdds::odds(const cv::Mat& lab, const cv::Mat& where) const {
    cv::Mat out(lab.size(), CV_32F, cv::Scalar(1));
    if (!known()) return out;
    core::parallelFor(0, lab.rows, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* colour = lab.ptr<cv::Vec3b>(y);
            const auto* in = where.ptr<std::uint8_t>(y);
            float* o = out.ptr<float>(y);
            for (int x = 0; x < lab.cols; ++x)
                if (in[x]) {
                    const int bin = binOf(colour[x]);
                    o[x] = these_[bin] / those_[bin];
                }
        }
    });
    return out;
}

}  // namespace pellix::ml
