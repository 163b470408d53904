/*
 * Turns 8-bit pixels into Lab and describes skin by one mean colour and its spread. Data runs one
 * way: labOf makes the Lab plane, fit gathers the masked samples, trims them around a median
 * centre and averages the rest, and distance measures a whole Lab picture against that mean. The
 * Lab planes given to fit and distance must be on labOf's scale, since the limits here are in ΔE.
 */
#include "platform/ml/SkinColourModel.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/core/Parallel.hpp"

namespace pellix::ml {
namespace {

constexpr int kMinimumSamples = 16;
constexpr float kTrim = 2.5f;  // samples further than this many median distances are dropped

// Takes a copy because nth_element reorders it. An even count gives the upper middle value: 1, 2,
// 3, 4 gives 3. The list must not be empty.
float median(std::vector<float> values) {
    auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

float deltaE(const cv::Vec3f& a, const cv::Vec3f& b) {
    const cv::Vec3f d = a - b;
    return std::sqrt(d.dot(d));
}

}  // namespace

cv::Mat labOf(const cv::Mat& bgr) {
    // OpenCV fills its colour-conversion tables on the first conversion, unguarded: two first
    // conversions at once lose one set of tables. The first one runs alone.
    static std::once_flag tables;
    std::call_once(tables, [] {
        cv::Mat one(1, 1, CV_32FC3, cv::Scalar::all(0.5)), converted;
        cv::cvtColor(one, converted, cv::COLOR_BGR2Lab);
    });
    cv::Mat unit, lab;
    // The float conversion expects channels within 0…1; left at 0…255, the Lab values would be
    // wrong.
    bgr.convertTo(unit, CV_32F, 1.0 / 255);
    cv::cvtColor(unit, lab, cv::COLOR_BGR2Lab);
    return lab;
}

std::optional<SkinColourModel> SkinColourModel::fit(const cv::Mat& lab, const cv::Mat& alpha,
                                                    const std::vector<Polygon>& regions) {
    cv::Mat region = cv::Mat::zeros(lab.size(), CV_8U);
    for (const Polygon& sample : regions) fillPolygon(region, sample, cv::Scalar(255));
    // Polygons that overlap count a pixel once, and partly transparent pixels still count.
    cv::bitwise_and(region, alpha > 0, region);

    std::vector<cv::Vec3f> samples;
    for (int y = 0; y < lab.rows; ++y) {
        const auto* inside = region.ptr<std::uint8_t>(y);
        const auto* colour = lab.ptr<cv::Vec3f>(y);
        for (int x = 0; x < lab.cols; ++x)
            if (inside[x]) samples.push_back(colour[x]);
    }
    if (int(samples.size()) < kMinimumSamples) return std::nullopt;

    cv::Vec3f centre;
    for (int c = 0; c < 3; ++c) {
        std::vector<float> channel(samples.size());
        std::transform(samples.begin(), samples.end(), channel.begin(), [c](const cv::Vec3f& s) { return s[c]; });
        centre[c] = median(std::move(channel));
    }
    std::vector<float> distances(samples.size());
    std::transform(samples.begin(), samples.end(), distances.begin(),
                   [&](const cv::Vec3f& s) { return deltaE(s, centre); });
    // The floor of 1 keeps nearly uniform samples from being trimmed to almost nothing: a median
    // distance of 4 gives a limit of 10, one of 0.2 gives 2.5. Being above the median, the limit
    // leaves at least half the samples, so `kept` is not zero below.
    const float limit = kTrim * std::max(median(distances), 1.0f);

    cv::Vec3d sum(0, 0, 0);
    int kept = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (distances[i] > limit) continue;
        sum += cv::Vec3d(samples[i]);
        ++kept;
    }
    const cv::Vec3f mean = cv::Vec3f(sum * (1.0 / kept));
    double squares = 0;
    // Tests the distance from the median centre again, not from the mean, so that the same samples
    // are summed as `kept` counted.
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (distances[i] <= limit) squares += std::pow(deltaE(samples[i], mean), 2);
    return SkinColourModel(mean, float(std::sqrt(squares / kept)));
}

cv::Mat SkinColourModel::distance(const cv::Mat& lab) const {
    cv::Mat out(lab.size(), CV_32F);
    core::parallelFor(0, lab.rows, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* colour = lab.ptr<cv::Vec3f>(y);
            float* d = out.ptr<float>(y);
            for (int x = 0; x < lab.cols; ++x) d[x] = deltaE(colour[x], mean_);
        }
    });
    return out;
}

}  // namespace pellix::ml
