/*
 * Picks up to five main colours of a picture. The pixels are thinned to a grid, turned from
 * premultiplied BGRA into straight RGB and then L*a*b*, clustered there, and the cluster centres
 * are converted back and ordered by size. Clustering borrows OpenCV's random generator and puts
 * its state back afterwards.
 */
#include "face/DominantColours.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace pellix {
namespace {

constexpr int kSamples = 1024;   // pixels taken, at most
constexpr int kColours = 5;
constexpr int kAttempts = 3;
constexpr std::uint64_t kSeed = 0x5eed;

// Straight RGB 0…1 of an even sample of the opaque pixels, one row per pixel (CV_32FC3).
cv::Mat sample(const img::Bitmap& picture) {
    const int width = picture.width(), height = picture.height();
    // The same step is used both ways, starting half a step in. A 1920 × 1080 picture gives the
    // root of 2025, so every 45th pixel from 22.
    const int step = std::max(1, int(std::ceil(std::sqrt(double(width) * height / kSamples))));
    cv::Mat rgb(0, 1, CV_32FC3);
    for (int y = step / 2; y < height; y += step) {
        const std::uint8_t* row = picture.row(y);
        for (int x = step / 2; x < width; x += step) {
            const std::uint8_t* p = row + 4 * x;
            // Pixels below half opacity are left out, which also keeps the division by alpha away
            // from zero. A stored 64 at alpha 128 becomes 0.5.
            if (p[3] < 128) continue;
            const float k = 1.0f / p[3];
            rgb.push_back(cv::Vec3f(std::min(1.0f, p[2] * k), std::min(1.0f, p[1] * k), std::min(1.0f, p[0] * k)));
        }
    }
    return rgb;
}

}  // namespace

std::vector<ui::Color> dominantColours(const img::Bitmap& picture) {
    const cv::Mat rgb = sample(picture);
    if (rgb.empty()) return {};
    cv::Mat lab;
    cv::cvtColor(rgb, lab, cv::COLOR_RGB2Lab);
    // kmeans needs at least as many samples as clusters, so a tiny picture gets fewer colours.
    const int k = std::min(kColours, lab.rows);
    cv::Mat labels, centres;
    cv::RNG& rng = cv::theRNG();
    // kmeans draws from this thread's shared generator. A fixed seed makes the result repeat, and
    // restoring the state leaves other users' sequence undisturbed.
    const cv::RNG saved = rng;
    rng = cv::RNG(kSeed);
    // reshape(1) turns each three-channel pixel into a row of three numbers, the layout kmeans
    // expects; reshape(3, k) below undoes it for the centres.
    cv::kmeans(lab.reshape(1), k, labels, cv::TermCriteria(cv::TermCriteria::EPS | cv::TermCriteria::COUNT, 20, 0.1),
               kAttempts, cv::KMEANS_PP_CENTERS, centres);
    rng = saved;

    std::vector<int> members(k, 0);
    for (int i = 0; i < labels.rows; ++i) ++members[labels.at<int>(i)];
    std::vector<int> order(k);
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable so that clusters of equal size keep their index order and the answer
    // still repeats.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return members[a] > members[b]; });

    cv::Mat centreRgb;
    cv::cvtColor(centres.reshape(3, k), centreRgb, cv::COLOR_Lab2RGB);
    std::vector<ui::Color> colours;
    for (int i : order) {
        if (members[i] == 0) continue;
        const cv::Vec3f c = centreRgb.at<cv::Vec3f>(i);
        // Converting a centre back can land slightly outside 0…1.
        colours.push_back({std::clamp<double>(c[0], 0, 1), std::clamp<double>(c[1], 0, 1), std::clamp<double>(c[2], 0, 1), 1});
    }
    return colours;
}

}  // namespace pellix
