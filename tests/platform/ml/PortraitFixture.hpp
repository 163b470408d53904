#pragma once
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/image/Bitmap.hpp"
#include "platform/ml/FaceHint.hpp"
#include "platform/ml/Model.hpp"

namespace pellix::ml::test {

// A picture with dlib's 68 points of its face, in its pixels.
struct FacePicture {
    img::Bitmap picture;
    FaceHint face;

    // The real portrait of tests/data and its landmark fixture, read once.
    static const FacePicture& portrait();
    // The part inside `box`, the face moved along.
    FacePicture cropped(const cv::Rect& box) const;
    cv::Size size() const { return picture.mat().size(); }
};

// The crops the face layer cuts: the tight box of the points (lips and teeth) and the mid hair box.
cv::Rect tightBox(const FaceHint& face);
cv::Rect midHairBox(const FaceHint& face, cv::Size picture);

// A model as shipped (with the skin and hair network where it has a part), whatever the user's
// model folder holds.
std::shared_ptr<Model> builtIn(const std::string& name);

// Outputs several tests look at, computed once: face parsing of the portrait's tight face crop
// (where the face layer asks for lips and teeth), and the hair matte and person map of the
// whole portrait.
const FacePicture& lipCrop();
const OutputArray& lipCropParsing();
const OutputArray& portraitHairMatte();
const OutputArray& portraitPerson();

// Landmark polygons drawn straight from the points (dlib's numbering), 255 inside, on the
// picture enlarged `enlarge` times (thin lips need finer pixels to be measured fairly).
cv::Mat landmarkPolygon(const FaceHint& face, const std::vector<int>& indices, cv::Size picture, int enlarge = 1);
extern const std::vector<int> kUpperLip, kLowerLip, kOuterMouth, kFace;

// Model outputs brought back onto the picture they were computed for.
cv::Mat classMask(const OutputArray& labels, int side, int label, cv::Size picture);
cv::Mat hairMask(const OutputArray& matte, int side, cv::Size picture);  // plane 1 ≥ 0.5

double intersectionOverUnion(const cv::Mat& a, const cv::Mat& b);
double shareCovered(const cv::Mat& mask, const cv::Mat& region);  // of the region's pixels

// Writes the picture with each mask tinted in its colour (BGR) under the test output folder.
void writeOverlay(const std::string& fileName, const img::Bitmap& picture,
                  const std::vector<std::pair<cv::Mat, cv::Scalar>>& masks);

}  // namespace pellix::ml::test
