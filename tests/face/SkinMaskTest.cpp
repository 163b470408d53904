// The automatic skin mask's parts: the HSV windows and skin detection, the bitwise combinations,
// the reference colour of a face, and the mask of the portrait (its face from the stored 68
// points) for every kind of foreground, including none.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>

#include "face/ImageProcessorOpenCV.hpp"
#include "face/MaskGenerator.hpp"
#include "platform/core/Console.hpp"
#include "platform/ml/SkinHairNetwork.hpp"
#include "platform/vision/Constellation.hpp"
#include "tests/support/Portrait.hpp"

namespace pellix {
namespace {

using Window = ImageProcessorOpenCV::HsvWindow;

Window window(int h0, int h1, int s0) { return {cv::Scalar(h0, s0, 50), cv::Scalar(h1, 255, 255)}; }

TEST(SkinDetection, HueWindowsWrapRoundAndTheSaturationFloorHolds) {
    struct Case {
        int h, s;
        std::vector<Window> expected;
    };
    const Case cases[] = {
        {8, 100, {window(0, 18, 35), window(178, 180, 35)}},
        {10, 100, {window(0, 20, 35), window(180, 180, 35)}},
        {11, 100, {window(1, 21, 35)}},
        {20, 100, {window(10, 30, 35)}},
        {170, 100, {window(160, 180, 35)}},
        {175, 100, {window(165, 180, 35), window(0, 5, 35)}},
        {20, 75, {window(10, 30, 10)}},
        {20, 76, {window(10, 30, 11)}},
    };
    for (const Case& c : cases) EXPECT_EQ(ImageProcessorOpenCV::windowsOf(c.h, c.s), c.expected) << c.h << " " << c.s;
}

TEST(SkinDetection, HsvFollowsTheHalfDegreeScale) {
    struct Case {
        double r, g, b, h, s, v;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 255, 255},   {0, 1, 0, 60, 255, 255},  {0, 0, 1, 120, 255, 255},
        {1, 0, 1, 150, 255, 255}, {0.5, 0.5, 0.5, 0, 0, 127.5}, {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto hsv = MaskGenerator::hsvOf(c.r, c.g, c.b);
        EXPECT_NEAR(hsv.h, c.h, 1e-9);
        EXPECT_NEAR(hsv.s, c.s, 1e-9);
        EXPECT_NEAR(hsv.v, c.v, 1e-9);
    }
}

// Patches of 8 pixels, a third skin-coloured and the rest blue, as BGRA: the mask closes the gaps
// between them.
cv::Mat skinPatches(cv::Size size) {
    cv::Mat cells(size / 8, CV_8U), chosen;
    cv::RNG(7).fill(cells, cv::RNG::UNIFORM, 0, 3);
    cv::resize(cells, chosen, size, 0, 0, cv::INTER_NEAREST);
    cv::Mat patches(size, CV_8UC4, cv::Scalar(200, 80, 40, 255));
    patches.setTo(cv::Scalar(120, 160, 220, 255), chosen == 0);
    return patches;
}

// Half skin-coloured, half blue, as BGRA.
cv::Mat skinAndSky() {
    cv::Mat picture(20, 40, CV_8UC4, cv::Scalar(200, 80, 40, 255));
    picture.colRange(0, 20).setTo(cv::Scalar(120, 160, 220, 255));
    return picture;
}

TEST(SkinDetection, ReferenceColoursInRangeAreAppliedElseTheFirstWindowOrAFixedOne) {
    struct Case {
        std::vector<double> colours;
        const char* said;
        bool skinFound, skyFound;
    };
    // Skin (220, 160, 120) is hue 12, saturation 116, value 220; sky (40, 80, 200) is hue 112.
    const Case cases[] = {
        {{12, 116, 220}, "Skin in range", true, false},
        {{112, 204, 200}, "Skin out range", false, true},     // out of range: its own first window anyway
        {{12, 58.7, 220}, "Skin out range", true, false},    // 58.7 counts as 58, below 59
        {{}, "Skin out range", true, false},                  // the fixed window
        {{112, 204, 200, 12, 116, 220}, "Color applied 1", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        core::ConsoleCapture console;
        const cv::Mat mask = ImageProcessorOpenCV::skinMask(skinAndSky(), c.colours.data(), int(c.colours.size() / 3));
        EXPECT_TRUE(console.contains(c.said));
        EXPECT_EQ(mask.size(), cv::Size(40, 20));
        EXPECT_EQ(mask.at<std::uint8_t>(10, 5) == 255, c.skinFound);
        EXPECT_EQ(mask.at<std::uint8_t>(10, 34) == 255, c.skyFound);
    }
}

// A window holds its edges: a plain picture is skin when its hue, saturation or value is at a
// window's bound and not one step beyond it (the hue windows of a reference near 0 wrap round).
TEST(SkinDetection, WindowsHoldTheirEdgesAndNothingBeyond) {
    const auto hsvOf = [](cv::Scalar bgr) {
        cv::Mat pixel(1, 1, CV_8UC3, bgr), hsv;
        cv::cvtColor(pixel, hsv, cv::COLOR_BGR2HSV);
        const cv::Vec3b v = hsv.at<cv::Vec3b>(0, 0);
        return std::array<int, 3>{v[0], v[1], v[2]};
    };
    const cv::Scalar skin(120, 160, 220), dim(27, 36, 50), dimmer(27, 36, 49);
    const auto [h, s, v] = hsvOf(skin);
    struct Case {
        const char* what;
        cv::Scalar bgr;
        int referenceHue, referenceSaturation;
        bool found;
    };
    const Case cases[] = {
        {"hue at the top of a wrapped window", skin, h - 10, s, true},
        {"hue above it", skin, h - 11, s, false},
        {"hue at the bottom of a window", skin, h + 10, s, true},
        {"hue below it", skin, h + 11, s, false},
        {"saturation at the floor", skin, h, s + 65, true},
        {"saturation below it", skin, h, s + 66, false},
        {"value at the floor", dim, hsvOf(dim)[0], hsvOf(dim)[1], true},
        {"value below it", dimmer, hsvOf(dimmer)[0], hsvOf(dimmer)[1], false},
    };
    ASSERT_EQ(v, 220);
    ASSERT_EQ(hsvOf(dim)[2], 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat picture(30, 30, CV_8UC4, cv::Scalar(c.bgr[0], c.bgr[1], c.bgr[2], 255));
        const double reference[] = {double(c.referenceHue), double(c.referenceSaturation), 200};
        const cv::Mat mask = ImageProcessorOpenCV::skinMask(picture, reference, 1);
        EXPECT_EQ(cv::countNonZero(mask == 255), c.found ? mask.total() : 0);
    }
}

// The mask of a part of a picture equals the whole picture's mask wherever the part's inner edges
// lie further away than the mask's reach: what the skin mask relies on to work on a box.
TEST(SkinDetection, APartsMaskIsTheWholeMaskBeyondTheReachOfItsInnerEdges) {
    const cv::Mat picture = skinPatches({240, 160});
    const std::vector<double> skin{12, 116, 220};
    const cv::Mat whole = ImageProcessorOpenCV::skinMask(picture, skin.data(), 1);
    const cv::Rect all(cv::Point(), picture.size());
    const int w = picture.cols, h = picture.rows;
    const cv::Rect parts[] = {
        {w / 4, h / 4, w / 2, h / 2},  // inside, every edge inner
        {0, 0, w / 3, h / 3},          // at the top left corner
        {w / 2, h / 2, w - w / 2, h - h / 2},  // at the bottom right corner
        {w / 3, 0, 40, h},             // a narrow strip from top to bottom
    };
    constexpr int reach = ImageProcessorOpenCV::skinMaskReach;
    for (const cv::Rect& part : parts) {
        SCOPED_TRACE(testing::PrintToString(part));
        const cv::Mat mask = ImageProcessorOpenCV::skinMask(picture(part), skin.data(), 1);
        // The part less the reach along its edges inside the picture.
        const cv::Rect exact = cv::Rect(cv::Point(part.x == 0 ? 0 : part.x + reach, part.y == 0 ? 0 : part.y + reach),
                                        cv::Point(part.br().x == w ? w : part.br().x - reach,
                                                  part.br().y == h ? h : part.br().y - reach)) & all;
        ASSERT_FALSE(exact.empty());
        EXPECT_EQ(cv::norm(mask(exact - part.tl()), whole(exact), cv::NORM_INF), 0);
    }
}

TEST(SkinDetection, PicturesCombineBitwiseWithAlphaIgnored) {
    const auto picture = [](cv::Scalar bgra, int width = 4) {
        return img::Image::make(img::Bitmap(cv::Mat(3, width, CV_8UC4, bgra)));
    };
    const auto a = picture({0x0f, 0xf0, 0x3c, 255}), b = picture({0xff, 0x0f, 0x00, 255}), clear = picture({0, 0, 0, 0});
    const auto both = ImageProcessorOpenCV::andImage(*a, *b), either = ImageProcessorOpenCV::orImage(*a, *b);
    EXPECT_EQ(both->pixels()->mat().at<cv::Vec4b>(1, 1), (cv::Vec4b{0x0f, 0x00, 0x00, 255}));
    EXPECT_EQ(either->pixels()->mat().at<cv::Vec4b>(1, 1), (cv::Vec4b{0xff, 0xff, 0x3c, 255}));
    EXPECT_EQ(ImageProcessorOpenCV::orImage(*a, *clear)->pixels()->mat().at<cv::Vec4b>(0, 0), (cv::Vec4b{0x0f, 0xf0, 0x3c, 255}));
    core::ConsoleCapture console;
    EXPECT_EQ(ImageProcessorOpenCV::andImage(*a, *picture({0, 0, 0, 255}, 5)), nullptr);
    EXPECT_TRUE(console.contains("different sizes"));
}

// ---- The mask of the portrait -------------------------------------------------------------------

// The portrait's face from its stored 68 points, as the detector gives it.
FaceLandMarkPtr portraitFace() {
    std::ifstream file(test::dataPath("portrait_landmarks68.json"));
    const auto json = nlohmann::json::parse(file);
    vision::Shape68 shape;
    std::vector<core::Point2D> points68;
    for (int i = 0; i < 68; ++i) {
        shape[i] = {json.at("points")[i][0].get<double>(), json.at("points")[i][1].get<double>()};
        points68.push_back(shape[i]);
    }
    auto face = std::make_shared<FaceLandMark>();
    for (const auto& p : vision::constellationFrom68(shape)) face->addPoint(p);
    face->setLandmarks68(points68);
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& p : points68) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    face->setBoundingBox(core::Rect2D{{x0, y0}, {x1 - x0, y1 - y0}});
    face->calculateBoundingBoxes();
    return face;
}

cv::Mat filled(cv::Size size, const std::vector<core::Point2D>& points, std::initializer_list<int> indices) {
    std::vector<cv::Point> polygon;
    for (int i : indices) polygon.emplace_back(cvRound(points[i].x), cvRound(points[i].y));
    cv::Mat mask = cv::Mat::zeros(size, CV_8U);
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{polygon}, cv::Scalar(255));
    return mask;
}

double shareOn(const cv::Mat& mask, const cv::Mat& region) {
    return cv::countNonZero((mask >= 128) & region) / double(std::max(1, cv::countNonZero(region)));
}

cv::Mat redOf(const img::ImagePtr& picture) {
    cv::Mat red;
    cv::extractChannel(picture->uprightBitmap().mat(), red, 2);
    return red;
}

img::ImagePtr foreground(cv::Size size, const cv::Rect& person) {
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC4);
    mask(person).setTo(cv::Scalar(255, 255, 255, 255));
    return img::Image::make(img::Bitmap(mask));
}

// The built-in colour gate: no network runs in these cases.
class ColourSkinMask : public ::testing::Test {
protected:
    void SetUp() override { ml::SkinHairNetwork::chooseFile(test::outputPath("none.onnx")); }
    void TearDown() override { ml::SkinHairNetwork::chooseFile(std::nullopt); }
};

class PortraitSkinMask : public ColourSkinMask {
protected:
    const img::ImagePtr& photo = test::portraitImage();
    const FaceLandMarkPtr face = portraitFace();
    const cv::Size size{int(photo->size().width), int(photo->size().height)};

    cv::Mat maskWith(const img::ImagePtr& person, std::vector<FaceLandMarkPtr> faces) const {
        const auto mask = MaskGenerator(std::move(faces), {{0, 0}, photo->size()}, photo).generateFaceMaskFromFromForeground(person);
        EXPECT_TRUE(mask);
        EXPECT_TRUE(mask->pixels()->isOpaque());
        return redOf(mask);
    }
};

TEST_F(PortraitSkinMask, TheFaceIsSkinItsEyesAndLipsAreNotAndNothingLiesOutsideTheForeground) {
    const auto& d = face->landmarks68();
    const cv::Mat cheeks = filled(size, d, {2, 3, 4, 48, 31, 40}) | filled(size, d, {14, 13, 12, 54, 35, 47});
    const cv::Mat eyes = filled(size, d, {36, 37, 38, 39, 40, 41}) | filled(size, d, {42, 43, 44, 45, 46, 47});
    const cv::Mat lips = filled(size, d, {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59});
    enum class Person { everywhere, unknown, leftHalf };
    struct Case {
        const char* what;
        img::ImagePtr person;
        Person kind;
    };
    const cv::Rect leftHalf(0, 0, size.width / 2, size.height);
    const Case cases[] = {
        {"a foreground of the whole picture", foreground(size, {0, 0, size.width, size.height}), Person::everywhere},
        {"a whole foreground of half the size", foreground(size / 2, {0, 0, size.width / 2, size.height / 2}), Person::everywhere},
        {"no foreground: the segmentation gave none", nullptr, Person::unknown},
        {"an empty foreground", foreground(size, {0, 0, 0, 0}), Person::unknown},
        {"a foreground of the left half", foreground(size, leftHalf), Person::leftHalf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat skin = maskWith(c.person, {face});
        EXPECT_EQ(skin.size(), size);
        if (c.kind == Person::leftHalf) {
            EXPECT_EQ(cv::countNonZero(skin(cv::Rect(size.width / 2, 0, size.width / 2, size.height))), 0);
            continue;
        }
        EXPECT_GE(shareOn(skin, cheeks), 0.95);
        EXPECT_LE(shareOn(skin, eyes), 0.02);
        EXPECT_LE(shareOn(skin, lips), 0.02);
        if (c.kind == Person::unknown) { EXPECT_EQ(cv::countNonZero(skin(cv::Rect(0, 0, 60, 60))), 0) << "the flag"; }
    }
}

// A foreground box cuts the mask to it and leaves it as the whole picture's foreground gives it
// inside, up to its edges: patches of skin colour, whose gaps the mask closes, reach across them.
TEST_F(ColourSkinMask, AForegroundBoxCutsTheMaskAndChangesNothingInsideIt) {
    const cv::Size size(160, 120);
    const auto photo = img::Image::make(img::Bitmap(skinPatches(size)));
    const auto maskWith = [&](const cv::Rect& person) {
        const auto mask = MaskGenerator({}, {{0, 0}, photo->size()}, photo).generateFaceMaskFromFromForeground(foreground(size, person));
        return redOf(mask);
    };
    const cv::Mat everywhere = maskWith(cv::Rect(cv::Point(), size));
    const cv::Rect boxes[] = {
        {40, 30, 60, 50},     // inside
        {0, 0, 50, 40},       // at a corner
        {70, 0, 12, size.height},  // a strip from top to bottom
    };
    for (const cv::Rect& box : boxes) {
        SCOPED_TRACE(testing::PrintToString(box));
        const cv::Mat skin = maskWith(box);
        EXPECT_GT(cv::countNonZero(skin(box)), 0);
        EXPECT_EQ(cv::norm(skin(box), everywhere(box), cv::NORM_INF), 0);
        cv::Mat outside = skin.clone();
        outside(box).setTo(0);
        EXPECT_EQ(cv::countNonZero(outside), 0);
    }
}

TEST_F(PortraitSkinMask, WithoutForegroundOnlyTheFaceIsSkin) {
    core::ConsoleCapture console;
    const cv::Mat skin = maskWith(nullptr, {face});
    EXPECT_TRUE(console.contains("no foreground"));
    cv::Mat outside = cv::Mat(size, CV_8U, cv::Scalar(255)) & ~filled(size, face->landmarks68(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17});
    cv::erode(outside, outside, cv::getStructuringElement(cv::MORPH_RECT, {5, 5}));
    EXPECT_EQ(cv::countNonZero(skin & outside), 0) << "colour finds no skin without knowing where the people are";
}

TEST_F(PortraitSkinMask, BadPicturesAndFacesGiveAMaskAndNoCrash) {
    struct Case {
        const char* what;
        img::ImagePtr picture;
        std::vector<FaceLandMarkPtr> faces;
    };
    FaceLandMarkPtr faraway = std::make_shared<FaceLandMark>(*face), empty = std::make_shared<FaceLandMark>();
    for (int i = 0; i < faraway->numberOfPoint(); ++i) faraway->setPoint(i, {1e12, -1e12});
    const Case cases[] = {
        {"no faces", photo, {}},
        {"a face far outside and one without points", photo, {faraway, empty, nullptr}},
        {"a fully transparent picture", img::Image::make(img::Bitmap(photo->pixelWidth(), photo->pixelHeight())), {face}},
        {"a picture one pixel wide", img::Image::make(img::Bitmap(cv::Mat(40, 1, CV_8UC4, cv::Scalar(120, 160, 220, 255)))), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Size pictureSize(c.picture->pixelWidth(), c.picture->pixelHeight());
        const auto mask = MaskGenerator(c.faces, {{0, 0}, c.picture->size()}, c.picture)
                              .generateFaceMaskFromFromForeground(foreground(pictureSize, cv::Rect(cv::Point(), pictureSize)));
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->pixelWidth(), pictureSize.width);
        EXPECT_EQ(mask->pixelHeight(), pictureSize.height);
    }
    core::ConsoleCapture console;
    EXPECT_EQ(MaskGenerator({face}, {{0, 0}, {10, 10}}, nullptr).generateFaceMaskFromFromForeground(nullptr), nullptr);
    EXPECT_TRUE(console.contains("Dealloc MaskGenerator"));
}

TEST_F(PortraitSkinMask, TheReferenceColourIsTheSkinColouredDominantColourNearestTheFace) {
    const MaskGenerator generator({face}, {{0, 0}, photo->size()}, photo);
    const auto hsv = generator.referenceColour(*photo->pixels(), *face);
    ASSERT_TRUE(hsv);
    EXPECT_GE(hsv->h, 0);
    EXPECT_LE(hsv->h, 25);
    EXPECT_GT(hsv->s, 58);
    EXPECT_LT(hsv->s, 174);
    // A face box of blue only: no colour is a candidate, the first (the blue) is taken.
    img::Bitmap blue(cv::Mat(photo->pixelHeight(), photo->pixelWidth(), CV_8UC4, cv::Scalar(200, 80, 40, 255)));
    const auto none = generator.referenceColour(blue, *face);
    ASSERT_TRUE(none);
    EXPECT_NEAR(none->h, 112, 2);
    // A box outside the picture has no colour.
    FaceLandMark outside = *face;
    outside.setBoundingBox(core::Rect2D{{-500, -500}, {100, 100}});
    EXPECT_FALSE(generator.referenceColour(*photo->pixels(), outside));
}

}  // namespace
}  // namespace pellix
