#pragma once
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "platform/ml/FaceRegions.hpp"

namespace pellix::ml {

// CIE Lab (L 0…100) of 8-bit BGR pixels, CV_32FC3.
cv::Mat labOf(const cv::Mat& bgr);

// The face's skin colour: a Gaussian in Lab fitted on samples of skin (the cheeks and the nose
// bridge, or the forehead), trimmed of outliers (highlights, shadows, stray hair) so that one bad
// patch does not move it.
class SkinColourModel {
public:
    // None when too few opaque pixels of the samples lie inside the picture.
    static std::optional<SkinColourModel> fit(const cv::Mat& lab, const cv::Mat& alpha,
                                              const std::vector<Polygon>& samples);

    const cv::Vec3f& mean() const { return mean_; }
    float deviation() const { return deviation_; }  // root-mean-square ΔE of the samples

    // ΔE (CIE76) of every pixel from the mean, CV_32FC1.
    cv::Mat distance(const cv::Mat& lab) const;

private:
    SkinColourModel(cv::Vec3f mean, float deviation) : mean_(mean), deviation_(deviation) {}
    cv::Vec3f mean_;
    float deviation_;
};

}  // namespace pellix::ml
