#pragma once
#include <array>
#include <opencv2/core.hpp>
#include <optional>

#include "platform/ml/FaceHint.hpp"
#include "platform/ml/MaskDrawing.hpp"

namespace pellix::ml {

// The regions of one face that the classical backends draw and sample, built from dlib's 68
// points (dN below is point N). "Up" runs from the chin towards the brows, so tilted faces work.
class FaceRegions {
public:
    // None for a face too small to draw (under two pixels wide or high), or with points so far
    // outside the frame (`frame` is its size) that it cannot reach into it.
    static std::optional<FaceRegions> of(const FaceHint& face, cv::Size frame);

    float faceWidth() const { return faceWidth_; }    // d0 to d16
    float faceHeight() const { return faceHeight_; }  // brow centre to the chin
    float noseLength() const { return noseLength_; }  // d27 to d33
    float mouthWidth() const;                         // d48 to d54
    cv::Point2f up() const { return up_; }
    cv::Point2f chin() const { return d(8); }
    cv::Rect2f bounds() const;  // the tight box of the 68 points

    Polygon face() const;           // jaw and brows: d0…d16, d26…d17
    Polygon skin() const;           // the jaw with the brows lifted by 0.6 nose lengths
    Polygon upperLip() const;       // d48…d54, d64…d60
    Polygon lowerLip() const;       // d54…d59, d48, d60, d67…d64
    Polygon mouthInterior() const;  // d60…d67
    Polygon brow(int which) const;  // 0 image-left, 1 image-right
    Polygon eye(int which) const;
    Polygon nose() const;
    Polygon neck() const;
    // Below the nose line inside the jaw (not below it, where collars and shadows lie): where a
    // beard grows on the face.
    Polygon lowerFace() const;
    // From the brows to the brows lifted by `lift` nose lengths: the forehead when it is bare.
    Polygon foreheadBand(float lift) const;
    // Above the forehead band, up to 0.6 face heights above the brows, across the inner 80 % of
    // the face width: on the head for nearly every face, so hair when it is not skin.
    Polygon hairSeedBand() const;
    // Beside the jaw from the ears down to a face height under the chin, where long hair falls.
    std::array<Polygon, 2> longHairZones() const;
    // About 1.3 face widths by 1.6 face heights, centred above the face.
    cv::RotatedRect headEllipse() const;
    // Everything of a frame of size `frame` above the top of the brows, and below the chin.
    Polygon aboveBrows(cv::Size frame) const;
    Polygon belowChin(cv::Size frame) const;
    // The point at the same place on the other side of the face: mirrored across the line down
    // the middle of the face, each side scaled to its own width (so a turned face works).
    cv::Point2f mirrored(cv::Point2f p) const;
    // Where skin colour is sampled: both cheeks and the nose bridge; and the forehead.
    std::array<Polygon, 3> skinSamples() const;
    Polygon foreheadSample() const;

private:
    explicit FaceRegions(const FaceHint& face);
    cv::Point2f d(int i) const { return points_[i]; }
    Polygon run(int first, int last) const;  // dfirst…dlast, either direction
    cv::Point2f along(float right, float up) const { return origin_ + right_ * right + up_ * up; }

    std::array<cv::Point2f, 68> points_;
    cv::Point2f up_, right_, origin_;
    // In the face's axes (x sideways, y up), for mirroring point by point: the line down the
    // middle of the face (d27…d30, d33, d51, d62, d66, d57, d8) and the jaw's halves (d0…d8, d16…d8).
    std::array<cv::Point2f, 10> middleLine_;
    std::array<cv::Point2f, 9> leftJaw_, rightJaw_;
    float faceWidth_ = 0, faceHeight_ = 0, browTop_ = 0, noseLength_ = 0;
};

}  // namespace pellix::ml
