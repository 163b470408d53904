/*
 * Supplies the model tests with the portrait and its 68 face points, with model outputs for it,
 * and with masks and ratios to judge them by. The portrait, the crop and the outputs are made on
 * first use and kept in function statics, so tests in one process share one prediction. Those
 * outputs come from `builtIn`, which changes the model folder as a side effect. Masks are 8-bit
 * with 255 inside, and two masks must have the same size to be compared.
 */
#include "tests/platform/ml/PortraitFixture.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "platform/image/Image.hpp"
#include "platform/ml/ModelFolder.hpp"
#include "tests/support/TestSupport.hpp"
#include "tests/support/Portrait.hpp"

namespace pellix::ml::test {

// The order matters in these lists: `landmarkPolygon` joins neighbours, so each goes once round
// its outline. Here it is the outer edge from 48 to 54, then back along the inner edge from 64 to
// 60.
const std::vector<int> kUpperLip = {48, 49, 50, 51, 52, 53, 54, 64, 63, 62, 61, 60};
const std::vector<int> kLowerLip = {54, 55, 56, 57, 58, 59, 48, 60, 67, 66, 65, 64};
const std::vector<int> kOuterMouth = {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};
const std::vector<int> kFace = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                14, 15, 16, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17};

const FacePicture& FacePicture::portrait() {
    // If loading throws, the static stays unset and the next call tries again.
    static const FacePicture loaded = [] {
        std::ifstream file(pellix::test::dataPath("portrait_landmarks68.json"));
        const auto points = nlohmann::json::parse(file).at("points");
        if (points.size() != 68) throw std::runtime_error("the landmark fixture needs 68 points");
        FacePicture portrait{pellix::test::portraitBitmap(), {}};
        for (int i = 0; i < 68; ++i)
            portrait.face.landmarks68[i] = {points[i][0].get<double>(), points[i][1].get<double>()};
        return portrait;
    }();
    return loaded;
}

FacePicture FacePicture::cropped(const cv::Rect& box) const {
    // The clone gives the crop pixels of its own instead of a view into the whole picture. The box
    // has to lie inside the picture, or OpenCV throws.
    FacePicture part{img::Bitmap(picture.mat()(box).clone()), face};
    for (auto& p : part.face.landmarks68) p = {p.x - box.x, p.y - box.y};
    return part;
}

cv::Rect tightBox(const FaceHint& face) {
    std::vector<cv::Point> points;
    for (const auto& p : face.landmarks68) points.emplace_back(cvRound(p.x), cvRound(p.y));
    // The rectangle includes its outermost points: x from 10 to 20 gives a width of 11.
    return cv::boundingRect(points);
}

cv::Rect midHairBox(const FaceHint& face, cv::Size picture) {
    const cv::Rect r = tightBox(face);
    // For a face box at (100, 100) of 60 × 80 this is (40, 20) of 120 × 200: one face width to the
    // left up to the face's right edge, and one height above to half a height below. Near the left
    // or top border the corner stops at 0 but the size stays, so the box then reaches further
    // right or down.
    const cv::Rect mid(std::max(r.x - r.width, 0), std::max(r.y - r.height, 0), 2 * r.width, int(2.5 * r.height));
    return mid & cv::Rect(cv::Point(), picture);
}

std::shared_ptr<Model> builtIn(const std::string& name) {
    // The folder setting stays after the return; a test that wants its own models has to set the
    // path again.
    ModelFolder::setPath(pellix::test::outputPath("no-user-models") / "none");
    auto model = Model::named(name);
    if (!model || (*model)->runsNetwork()) throw std::runtime_error("no built-in model " + name);
    return *model;
}

const FacePicture& lipCrop() {
    static const FacePicture crop = FacePicture::portrait().cropped(tightBox(FacePicture::portrait().face));
    return crop;
}

const OutputArray& lipCropParsing() {
    static const OutputArray labels = builtIn("faceParsing")->predict(lipCrop().picture, {lipCrop().face}).value();
    return labels;
}

const OutputArray& portraitHairMatte() {
    const FacePicture& portrait = FacePicture::portrait();
    static const OutputArray matte =
        builtIn("hair_segmentation_mobilenet_512x512")->predict(portrait.picture, {portrait.face}).value();
    return matte;
}

const OutputArray& portraitPerson() {
    const FacePicture& portrait = FacePicture::portrait();
    static const OutputArray labels = builtIn("DeepLabV3")->predict(portrait.picture, {portrait.face}).value();
    return labels;
}

cv::Mat landmarkPolygon(const FaceHint& face, const std::vector<int>& indices, cv::Size picture, int enlarge) {
    constexpr int kFraction = 4;  // bits of sub-pixel precision
    std::vector<cv::Point> points;
    for (int i : indices) {
        const auto& p = face.landmarks68[i];
        // Scales about pixel centres, then converts to the fixed-point units `fillPoly` expects:
        // 10 enlarged 4 times is 10.5 * 4 - 0.5 = 41.5, passed as 41.5 * 16 = 664.
        points.emplace_back(cvRound(((p.x + 0.5) * enlarge - 0.5) * (1 << kFraction)),
                            cvRound(((p.y + 0.5) * enlarge - 0.5) * (1 << kFraction)));
    }
    cv::Mat mask = cv::Mat::zeros(picture * enlarge, CV_8U);
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{points}, cv::Scalar(255), cv::LINE_8, kFraction);
    return mask;
}

cv::Mat classMask(const OutputArray& labels, int side, int label, cv::Size picture) {
    // Wraps the labels without copying, so they must hold side * side elements. The cast is there
    // because a Mat takes a non-const pointer; the grid is only read.
    const cv::Mat grid(side, side, CV_32S, const_cast<std::int32_t*>(labels.elements<std::int32_t>().data()));
    cv::Mat back;
    cv::resize(grid == label, back, picture, 0, 0, cv::INTER_NEAREST);
    return back;
}

cv::Mat hairMask(const OutputArray& matte, int side, cv::Size picture) {
    // Skips the first plane; the hair is the second one.
    const float* hair = matte.elements<float>().data() + std::size_t(side) * side;
    const cv::Mat grid(side, side, CV_32F, const_cast<float*>(hair));
    cv::Mat back;
    cv::resize(grid, back, picture, 0, 0, cv::INTER_LINEAR);
    // Thresholding after the linear resize keeps the edge smooth instead of in steps of the grid.
    return back >= 0.5f;
}

double intersectionOverUnion(const cv::Mat& a, const cv::Mat& b) {
    const int either = cv::countNonZero(a | b);
    // Two empty masks give 0, not a perfect match.
    return either ? double(cv::countNonZero(a & b)) / either : 0;
}

double shareCovered(const cv::Mat& mask, const cv::Mat& region) {
    const int all = cv::countNonZero(region);
    return all ? double(cv::countNonZero(mask & region)) / all : 0;
}

void writeOverlay(const std::string& fileName, const img::Bitmap& picture,
                  const std::vector<std::pair<cv::Mat, cv::Scalar>>& masks) {
    cv::Mat shown;
    cv::cvtColor(picture.mat(), shown, cv::COLOR_BGRA2BGR);
    for (const auto& [mask, colour] : masks) {
        cv::Mat tint(shown.size(), shown.type(), colour), mixed;
        cv::addWeighted(shown, 0.45, tint, 0.55, 0, mixed);
        // Only pixels inside the mask change. Later masks are blended over earlier ones, so their
        // order shows where they overlap.
        mixed.copyTo(shown, mask);
    }
    // Small crops are enlarged so a person can see the edges.
    const double enlarge = std::max(1.0, 512.0 / std::max(shown.cols, shown.rows));
    // A longest side of 128 is enlarged 4 times; from 512 up the factor stays 1, so nothing is
    // shrunk.
    cv::resize(shown, shown, cv::Size(), enlarge, enlarge, cv::INTER_NEAREST);
    cv::imwrite(pellix::test::outputPath(fileName).string(), shown);
}

}  // namespace pellix::ml::test
