#pragma once
#include <opencv2/core.hpp>
#include <vector>

#include "platform/image/Image.hpp"

namespace pellix {

// The skin mask's pixel work with OpenCV: skin-coloured pixels found in HSV around reference
// colours, and bitwise combinations of masks.
class ImageProcessorOpenCV {
public:
    // An inclusive range of OpenCV's 8-bit HSV (hue in half-degrees 0…180, saturation and value 0…255).
    struct HsvWindow {
        cv::Scalar lower, upper;
        bool operator==(const HsvWindow&) const = default;
    };
    // The windows around a reference colour of hue h and saturation s: hue ± 10 (wrapping round
    // 180 in two windows), saturation from s − 65 (at least 10) up, value from 50 up.
    static std::vector<HsvWindow> windowsOf(int h, int s);

    // One grey mask of the picture's upright pixel size, white on skin: the windows of every
    // reference colour that lies in the skin range (h 0…25, s 59…173, v 50…255; `colours` holds
    // h, s, v for each of `colourCount` colours), or, when none does, the first window of the first
    // colour, or a fixed skin window when there are no colours; gaps closed and edges softened.
    // Transparent pixels read as black.
    static img::ImagePtr detectSkinFrom(const img::Image& picture, const double* colours, int colourCount);
    // The same mask as a matrix (CV_8UC1) of a premultiplied BGRA picture.
    static cv::Mat skinMask(const cv::Mat& premultipliedBGRA, const double* colours, int colourCount);
    // How far (in pixels) a pixel's colour reaches in that mask, through the gap closing and the
    // softening: the mask of a part of a picture is the whole picture's mask there, save within
    // this distance of the part's edges that lie inside the picture.
    static constexpr int skinMaskReach = 11;

    // Per pixel and colour channel, bitwise; alpha plays no part (transparent pixels read as black)
    // and the result is opaque. None for pictures of different pixel sizes.
    static img::ImagePtr orImage(const img::Image& first, const img::Image& second);
    static img::ImagePtr andImage(const img::Image& first, const img::Image& second);
};

}  // namespace pellix
