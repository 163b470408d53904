#include "platform/ml/GrabCut.hpp"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace pellix::ml {
namespace {

// OpenCV's colour models have five Gaussian components, fitted by k-means on each side's samples.
constexpr int kMinimumSamples = 5;
constexpr std::uint64_t kSeed = 0x5eed;
// On a (nearly) flat picture both colour models become the same and the graph cut can take
// minutes; there is nothing to separate there anyway.
constexpr double kFlatDeviation = 2;

bool flat(const cv::Mat& colour) {
    cv::Scalar mean, deviation;
    cv::meanStdDev(colour, mean, deviation);
    return std::max({deviation[0], deviation[1], deviation[2]}) < kFlatDeviation;
}

}  // namespace

core::Result<cv::Mat> grabCut(const cv::Mat& colour, cv::Mat seeds, int iterations) {
    // Foreground labels (GC_FGD, GC_PR_FGD) are odd. With (almost) nothing on one side, or no
    // colours to tell apart, the seeds are the answer.
    const int foreground = cv::countNonZero(seeds & 1);
    if (foreground < kMinimumSamples || int(seeds.total()) - foreground < kMinimumSamples || flat(colour))
        return cv::Mat((seeds & 1) * 255);
    try {
        cv::theRNG() = cv::RNG(kSeed);
        cv::Mat backgroundModel, foregroundModel;
        cv::grabCut(colour, seeds, cv::Rect(), backgroundModel, foregroundModel, iterations, cv::GC_INIT_WITH_MASK);
    } catch (const cv::Exception& e) {
        return core::Error{std::string("GrabCut failed: ") + e.what()};
    }
    cv::Mat decided = (seeds & 1) * 255;
    return decided;
}

}  // namespace pellix::ml
