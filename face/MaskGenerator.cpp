#include "face/MaskGenerator.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "face/ColorDifference.hpp"
#include "face/DominantColours.hpp"
#include "face/ImageProcessorOpenCV.hpp"
#include "face/ImageSegmentationMLModel.hpp"
#include "face/UprightPixels.hpp"
#include "platform/core/Console.hpp"
#include "platform/ml/MaskDrawing.hpp"
#include "platform/ml/WholePicturePlanes.hpp"

namespace pellix {
namespace {

using ml::Polygon;

constexpr int kLandmarkCount = 65;
constexpr double kNoDistance = 100000.0;
constexpr float kNetworkSkin = 0.5f;
// What is kept out of the face: the eye and lip outlines grown to take in lashes and the lip
// line, the brows as bands about their line (in nose lengths).
constexpr float kEyeGrowth = 1.4f, kLipGrowth = 1.12f;
constexpr double kBrowAbove = 0.06, kBrowBelow = 0.2;
// Points further out than this many picture sizes cannot belong to a face in it.
constexpr double kReach = 2;

// The face's points `first`…`last` in pixels (either direction).
Polygon run(const FaceLandMark& face, int first, int last, double scale) {
    Polygon out;
    const int step = first <= last ? 1 : -1;
    for (int i = first;; i += step) {
        const auto p = face.pointAtIndex(i);
        out.emplace_back(float(p.x * scale), float(p.y * scale));
        if (i == last) break;
    }
    return out;
}

Polygon joined(Polygon a, const Polygon& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Whether the face's points can be drawn on a picture of `size`.
bool drawable(const FaceLandMark& face, cv::Size size, double scale) {
    if (face.numberOfPoint() < kLandmarkCount) return false;
    const double reach = kReach * std::max(size.width, size.height);
    const auto near = [&](const std::vector<FaceLandMark::Point>& points) {
        return std::all_of(points.begin(), points.end(), [&](const FaceLandMark::Point& p) {
            const double x = p.x * scale, y = p.y * scale;
            return x > -reach && y > -reach && x < size.width + reach && y < size.height + reach;
        });
    };
    return near(face.landmarkPoint()) && near(face.landmarks68());
}

// The 68 points `first`…`last` in pixels.
Polygon run68(const FaceLandMark& face, int first, int last, double scale) {
    Polygon out;
    for (int i = first; i <= last; ++i)
        out.emplace_back(float(face.landmarks68()[i].x * scale), float(face.landmarks68()[i].y * scale));
    return out;
}

// What is no skin inside a face: its eyes, brows and lips, from the detector's 68 points where
// the face has them (they follow the lips and lids more closely), else from the 65.
void carveFace(const FaceLandMark& face, double scale, cv::Mat& carve) {
    const bool dlib = face.landmarks68().size() == 68;
    const auto eye = [&](int which) {
        return dlib ? run68(face, which == 0 ? 36 : 42, which == 0 ? 41 : 47, scale) : run(face, 8 + 8 * which, 15 + 8 * which, scale);
    };
    ml::fillPolygon(carve, ml::scaledAboutCentre(eye(0), kEyeGrowth), cv::Scalar(255));
    ml::fillPolygon(carve, ml::scaledAboutCentre(eye(1), kEyeGrowth), cv::Scalar(255));
    ml::fillPolygon(carve, ml::scaledAboutCentre(dlib ? run68(face, 48, 59, scale) : run(face, 24, 33, scale), kLipGrowth),
                    cv::Scalar(255));
    // The brow points run along a brow's upper edge: the band reaches a little above them and
    // further down towards the eye.
    const auto nose = face.pointAtIndex(55), crest = face.pointAtIndex(60), chin = face.pointAtIndex(45);
    const double noseLength = std::hypot(nose.x - crest.x, nose.y - crest.y) * scale;
    cv::Point2f up(float(crest.x - chin.x), float(crest.y - chin.y));
    up *= float(1 / std::max(1e-9, std::hypot(double(up.x), double(up.y))));
    for (int which = 0; which < 2; ++which) {
        const Polygon line = dlib ? run68(face, 17 + 5 * which, 21 + 5 * which, scale) : run(face, 4 * which, 3 + 4 * which, scale);
        Polygon band;
        for (const cv::Point2f& p : line) band.push_back(p + up * float(kBrowAbove * noseLength));
        for (auto p = line.rbegin(); p != line.rend(); ++p) band.push_back(*p - up * float(kBrowBelow * noseLength));
        ml::fillPolygon(carve, band, cv::Scalar(255));
    }
}

// White over every face's interior: the brows, then down the jaw from one side to the other.
// `carve` receives what is no skin inside.
void drawFaces(const std::vector<FaceLandMarkPtr>& faces, double scale, cv::Mat& interior, cv::Mat& carve) {
    for (const FaceLandMarkPtr& face : faces) {
        if (!face || !drawable(*face, interior.size(), scale)) continue;
        ml::fillPolygon(interior, joined(run(*face, 0, 7, scale), run(*face, 50, 40, scale)), cv::Scalar(255));
        carveFace(*face, scale, carve);
    }
}

// The foreground's person pixels (255) at `size`; empty when it shows no person.
cv::Mat personOf(const img::Image& foreground, cv::Size size) {
    cv::Mat person;
    cv::extractChannel(uprightPixels(foreground).mat(), person, 2);
    if (person.size() != size) cv::resize(person, person, size, 0, 0, cv::INTER_NEAREST);
    return cv::countNonZero(person) > 0 ? person : cv::Mat();
}

// Where the network takes the picture for skin (255) at `size`; empty where it does not run.
cv::Mat networkSkin(const img::Bitmap& upright, const std::vector<FaceLandMarkPtr>& faces, double scale) {
    auto skin = ml::skinProbability(upright, ImageSegmentationMLModel::faceHints(faces, scale),
                                    &ImageSegmentationMLModel::memo());
    if (!skin) {
        core::log("MaskGenerator: the network's skin is not known: " + skin.error());
        return cv::Mat();
    }
    if (skin->empty()) return cv::Mat();
    cv::Mat likely = *skin >= kNetworkSkin, full;
    cv::resize(likely, full, upright.mat().size(), 0, 0, cv::INTER_LINEAR);
    return full >= 128;
}

// Zero outside `kept`.
void keepOnly(cv::Mat& mask, const cv::Rect& kept) {
    if (kept.empty()) return void(mask.setTo(0));
    mask.rowRange(0, kept.y).setTo(0);
    mask.rowRange(kept.br().y, mask.rows).setTo(0);
    mask(cv::Rect(0, kept.y, kept.x, kept.height)).setTo(0);
    mask(cv::Rect(kept.br().x, kept.y, mask.cols - kept.br().x, kept.height)).setTo(0);
}

// The colour skin mask of the picture inside `box`, zero outside it; made from the box grown by
// the mask's reach, so that it equals the whole picture's mask inside the box.
cv::Mat colourSkinWithin(const cv::Mat& picture, const cv::Rect& box, const std::vector<double>& references) {
    cv::Mat skin = cv::Mat::zeros(picture.size(), CV_8U);
    if (box.empty()) return skin;
    constexpr int reach = ImageProcessorOpenCV::skinMaskReach;
    const cv::Rect around = cv::Rect(box.x - reach, box.y - reach, box.width + 2 * reach, box.height + 2 * reach) &
                            cv::Rect(cv::Point(), picture.size());
    const cv::Mat part = ImageProcessorOpenCV::skinMask(picture(around), references.data(), int(references.size() / 3));
    part(box - around.tl()).copyTo(skin(box));
    return skin;
}

}  // namespace

MaskGenerator::MaskGenerator(std::vector<FaceLandMarkPtr> faceLandmarkList, core::Rect2D viewRect, img::ImagePtr image)
    : faceLandmarkList(std::move(faceLandmarkList)), viewRect(viewRect), originalImage(std::move(image)) {}

MaskGenerator::~MaskGenerator() { core::log("Dealloc MaskGenerator"); }

MaskGenerator::Hsv MaskGenerator::hsvOf(double r, double g, double b) {
    const double high = std::max({r, g, b}), low = std::min({r, g, b}), delta = high - low;
    double hue = 0;
    if (delta != 0) {
        if (high == r) hue = std::fmod((g - b) / delta * 60 + 360, 360);
        else if (high == g) hue = std::fmod((b - r) / delta * 60 + 120, 360);
        else hue = std::fmod((r - g) / delta * 60 + 240, 360);
        if (hue < 0) hue += 360;
    }
    const double saturation = high == 0 ? 0 : (delta / high * 100) * 2.55;
    return {hue * 0.5, saturation, (high * 100) * 2.55};
}

std::optional<MaskGenerator::Hsv> MaskGenerator::referenceColour(const img::Bitmap& upright, const FaceLandMark& face) const {
    if (!face.boundingBox()) return std::nullopt;
    const double scale = originalImage ? originalImage->scale() : 1;
    const core::Rect2D box = *face.boundingBox();
    // The box in whole pixels, cut to the picture.
    const cv::Rect inPixels = cv::Rect(cv::Point(int(std::ceil(box.minX() * scale)), int(std::ceil(box.minY() * scale))),
                                       cv::Point(int(std::ceil(box.maxX() * scale)), int(std::ceil(box.maxY() * scale)))) &
                              cv::Rect(0, 0, upright.width(), upright.height());
    if (inPixels.empty()) return std::nullopt;

    const cv::Scalar sum = cv::sum(upright.mat()(inPixels));
    const double count = double(inPixels.area()) * 255;
    const LABColor average = RGBColor{sum[2] / count, sum[1] / count, sum[0] / count, 1}.toLAB();

    const std::vector<ui::Color> colours = dominantColours(img::Bitmap(upright.mat()(inPixels)));
    if (colours.empty()) return std::nullopt;
    double best = kNoDistance;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const ui::Color& c = colours[i];
        const Hsv hsv = hsvOf(c.red, c.green, c.blue);
        if (!(hsv.h >= 0 && hsv.h <= 25 && hsv.s > 58 && hsv.s < 174 && hsv.v >= 50 && hsv.v <= 255)) continue;
        const double d = ColorDifference::cie94(average, RGBColor{c.red, c.green, c.blue, c.alpha}.toLAB());
        if (d < best) best = d, chosen = i;
    }
    const ui::Color& c = colours[chosen];
    return hsvOf(c.red, c.green, c.blue);
}

img::ImagePtr MaskGenerator::generateFaceMaskFromFromForeground(const img::ImagePtr& foreground) const {
    if (!originalImage || !originalImage->pixels() || originalImage->pixels()->empty()) {
        core::log("MaskGenerator: no picture to find skin in");
        return nullptr;
    }
    const img::Bitmap upright = uprightPixels(*originalImage);
    const double scale = originalImage->scale();
    const cv::Size size = upright.mat().size();

    cv::Mat faces = cv::Mat::zeros(size, CV_8U), carve = cv::Mat::zeros(size, CV_8U);
    drawFaces(faceLandmarkList, scale, faces, carve);
    // The polygons stay within the view.
    const core::Rect2D view = viewRect.standardized();
    const cv::Rect inView = cv::Rect(cv::Point(int(std::floor(view.minX() * scale)), int(std::floor(view.minY() * scale))),
                                     cv::Point(int(std::floor(view.maxX() * scale)), int(std::floor(view.maxY() * scale)))) &
                            cv::Rect(cv::Point(), size);
    keepOnly(faces, inView);

    const cv::Mat person = foreground ? personOf(*foreground, size) : cv::Mat();
    cv::Mat skin;
    if (person.empty()) {
        core::log("MaskGenerator: no foreground; the faces alone make the skin mask");
        skin = faces;
    } else {
        std::vector<double> references;
        for (const FaceLandMarkPtr& face : faceLandmarkList)
            if (face)
                if (const auto hsv = referenceColour(upright, *face)) references.insert(references.end(), {hsv->h, hsv->s, hsv->v});
        const cv::Mat network = networkSkin(upright, faceLandmarkList, scale);
        // Skin colour counts only inside the person and, where the network ran, its skin: the
        // colour mask is made over that box alone.
        cv::Rect counted = cv::boundingRect(person);
        if (!network.empty()) counted &= cv::boundingRect(network);
        skin = colourSkinWithin(upright.mat(), counted, references);
        if (!network.empty()) skin &= network;
        skin |= faces;
        skin &= person;
    }
    skin.setTo(0, carve);
    cv::Mat bgra;
    cv::cvtColor(skin, bgra, cv::COLOR_GRAY2BGRA);
    return img::Image::make(img::Bitmap(bgra), scale);
}

}  // namespace pellix
