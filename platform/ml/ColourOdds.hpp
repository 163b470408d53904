#pragma once
#include <opencv2/core.hpp>
#include <vector>

namespace pellix::ml {

// How much likelier a colour is among one set of a picture's pixels than among another, from
// their Lab histograms: coarse (lightness more so: light and shade vary it across one head of
// hair), and smoothed across neighbouring bins so that a colour near those seen counts as seen.
class ColourOdds {
public:
    // `lab` is the picture in 8-bit Lab (CV_8UC3); `these` and `those` mark the two sets (CV_8UC1).
    ColourOdds(const cv::Mat& lab, const cv::Mat& these, const cv::Mat& those);

    // Whether each set holds enough pixels to tell its colours.
    bool known() const { return !these_.empty() && !those_.empty(); }
    // Over the pixels of `lab` where `where` is set (CV_32FC1, 1 elsewhere and when not known):
    // P(colour | these) / P(colour | those). A colour neither set holds has even odds.
    cv::Mat odds(const cv::Mat& lab, const cv::Mat& where) const;

private:
    std::vector<float> these_, those_;
};

}  // namespace pellix::ml
