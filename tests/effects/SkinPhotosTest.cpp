// The skin tools on the real portrait and the photos of tests/data/faces: the foreground covers
// the people and not the background, the automatic skin mask covers cheeks, forehead and nose and
// leaves eyes, brows, lips, hair and background out, and the automatic retouch smooths the skin and
// nothing else. Regions are drawn from each face's points (dN is dlib's point N). Every photo is
// analysed once; the masks and the retouch are written as PNGs for a person to look at.
#include <gtest/gtest.h>

#include <map>
#include <opencv2/imgproc.hpp>

#include "effects/AutoRetouchBlend_Metal.hpp"
#include "effects/ModifiedRetouchDrawer_Metal.hpp"
#include "face/FaceDetector.hpp"
#include "face/ImageSegmentationMLModel.hpp"
#include "face/MaskGenerator.hpp"
#include "platform/ml/SkinHairNetwork.hpp"
#include "tests/effects/EffectsTestSupport.hpp"
#include "tests/support/Portrait.hpp"

namespace pellix {
namespace {

img::ImagePtr photoNamed(const std::string& name) {
    if (name == "portrait.png") return test::portraitImage();
    auto loaded = img::Image::load(test::dataPath("faces/" + name));
    if (!loaded) throw std::runtime_error(loaded.error());
    return *loaded;
}

cv::Mat redOf(const img::ImagePtr& picture) {
    cv::Mat red;
    cv::extractChannel(picture->uprightBitmap().mat(), red, 2);
    return red;
}

std::string stem(const std::string& name) { return name.substr(0, name.rfind('.')); }

// One photo's faces, foreground and skin mask (CV_8UC1), with the shipped network or without.
struct Analysis {
    img::ImagePtr photo;
    std::vector<FaceLandMarkPtr> faces;
    img::ImagePtr skinPicture;
    cv::Mat foreground, skin;
};

void writeMasks(const std::string& file, const Analysis& a) {
    cv::Mat shown;
    cv::cvtColor(a.photo->uprightBitmap().mat(), shown, cv::COLOR_BGRA2BGR);
    const auto tint = [&](const cv::Mat& mask, const cv::Scalar& colour) {
        cv::Mat tinted(shown.size(), shown.type(), colour), blended;
        cv::addWeighted(shown, 0.5, tinted, 0.5, 0, blended);
        blended.copyTo(shown, mask >= 128);
    };
    tint(a.foreground & ~a.skin, {60, 200, 60});
    tint(a.skin, {200, 40, 200});
    img::Image::make(img::Bitmap::fromStraight(shown))->writePNG(test::outputPath(file));
}

const Analysis& analysed(const std::string& name, bool withNetwork) {
    static std::map<std::pair<std::string, bool>, Analysis> cache;
    const auto key = std::pair{name, withNetwork};
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
    ml::SkinHairNetwork::chooseFile(withNetwork ? std::nullopt : std::optional(test::outputPath("none.onnx")));
    Analysis a;
    a.photo = photoNamed(name);
    FaceDetector::detectFaceFrom(*a.photo, [&](const std::vector<FaceLandMarkPtr>& faces) { a.faces = faces; });
    img::ImagePtr foreground;
    int calls = 0;
    ImageSegmentationMLModel().predictWith(a.photo, a.faces, [&](const img::ImagePtr& f) { foreground = f, ++calls; });
    EXPECT_EQ(calls, 1);
    if (!foreground) throw std::runtime_error("no foreground for " + name);
    a.foreground = redOf(foreground);
    a.skinPicture = MaskGenerator(a.faces, {{0, 0}, a.photo->size()}, a.photo).generateFaceMaskFromFromForeground(foreground);
    a.skin = redOf(a.skinPicture);
    ml::SkinHairNetwork::chooseFile(std::nullopt);
    writeMasks((withNetwork ? "skin_" : "skin_builtin_") + stem(name) + ".png", a);
    return cache[key] = std::move(a);
}

// Regions of one face from its 68 points.
struct Regions {
    explicit Regions(const FaceLandMark& face) {
        for (const auto& p : face.landmarks68()) d.emplace_back(float(p.x), float(p.y));
        cv::Point2f brows(0, 0);
        for (int i = 17; i <= 26; ++i) brows += d[i] * 0.1f;
        up = brows - d[8];
        height = float(cv::norm(up));
        up *= 1.0f / height;
        nose = float(cv::norm(d[27] - d[33]));
    }
    using Polygon = std::vector<cv::Point2f>;
    Polygon points(std::initializer_list<int> indices) const {
        Polygon out;
        for (int i : indices) out.push_back(d[i]);
        return out;
    }
    static Polygon shrunk(Polygon polygon, float factor) {
        cv::Point2f centre(0, 0);
        for (const auto& p : polygon) centre += p * (1.0f / polygon.size());
        for (auto& p : polygon) p = centre + (p - centre) * factor;
        return polygon;
    }
    // Between the brows lifted by `from` and `to` nose lengths, over brow points a…b.
    Polygon band(float from, float to, int a, int b) const {
        Polygon out;
        for (int i = a; i <= b; ++i) out.push_back(d[i] + up * (from * nose));
        for (int i = b; i >= a; --i) out.push_back(d[i] + up * (to * nose));
        return out;
    }
    Polygon cheek(int side) const {
        return shrunk(side == 0 ? points({1, 2, 3, 4, 48, 31, 40, 41}) : points({15, 14, 13, 12, 54, 35, 47, 46}), 0.8f);
    }
    Polygon forehead(float top) const { return band(0.1f, top, 18, 25); }
    Polygon noseRegion() const { return shrunk(points({27, 31, 32, 33, 34, 35}), 0.8f); }
    Polygon eye(int side) const { return side == 0 ? points({36, 37, 38, 39, 40, 41}) : points({42, 43, 44, 45, 46, 47}); }
    // The brow points run along a brow's upper edge; the brow lies under them.
    Polygon brow(int side) const { return side == 0 ? band(-0.15f, 0.03f, 17, 21) : band(-0.15f, 0.03f, 22, 26); }
    Polygon lips() const { return points({48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59}); }
    Polygon outline() const {
        return points({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17});
    }
    // Under the chin, a fifth of a face height down, as wide as the mouth.
    Polygon neck() const {
        const cv::Point2f down = -up * (0.2f * height), across = (d[54] - d[48]) * 0.5f;
        return {d[8] + down - across, d[8] + down + across, d[8] + down * 1.5f + across, d[8] + down * 1.5f - across};
    }
    // Beside the neck, a face height under the chin: the shoulders.
    Polygon shoulder(int side) const {
        const cv::Point2f down = -up * height, across = (d[16] - d[0]) * (side == 0 ? -0.9f : 0.9f);
        const cv::Point2f c = d[8] + down + across, r(0.1f * height, 0.1f * height);
        return {c - r, {c.x + r.x, c.y - r.y}, c + r, {c.x - r.x, c.y + r.y}};
    }
    std::vector<cv::Point2f> d;
    cv::Point2f up;
    float height, nose;
};

cv::Mat filled(cv::Size size, const Regions::Polygon& polygon) {
    std::vector<cv::Point> points;
    for (const auto& p : polygon) points.emplace_back(cvRound(p.x), cvRound(p.y));
    cv::Mat mask = cv::Mat::zeros(size, CV_8U);
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{points}, cv::Scalar(255));
    return mask;
}

// The share of the region's pixels (those inside the picture) that the mask covers; −1 when the
// region lies outside the picture.
double shareOn(const cv::Mat& mask, const cv::Mat& region) {
    const int area = cv::countNonZero(region);
    return area ? cv::countNonZero((mask >= 128) & region) / double(area) : -1;
}
double shareOn(const cv::Mat& mask, const Regions::Polygon& polygon) { return shareOn(mask, filled(mask.size(), polygon)); }

// A corner square of a twentieth of the picture's longer side.
cv::Mat corner(cv::Size size, bool right, bool bottom) {
    const int side = std::max(size.width, size.height) / 20;
    cv::Mat mask = cv::Mat::zeros(size, CV_8U);
    mask(cv::Rect(right ? size.width - side : 0, bottom ? size.height - side : 0, side, side)).setTo(255);
    return mask;
}

// A photo, whether its top corners are background, whether its bottom corners hold no skin (people
// sit in them on some), and a region of it marked as hair (in its pixels), where one is marked.
struct Photo {
    const char* name;
    bool topCornersBackground, bottomCornersSkinless;
    std::vector<cv::Point> hair;
};

const std::vector<Photo>& photos() {
    static const std::vector<Photo> all = {
        {"portrait.png", true, true, {{185, 25}, {265, 25}, {265, 55}, {185, 55}}},
        {"closeup-hair.jpg", true, true, {{230, 40}, {380, 40}, {380, 120}, {230, 120}}},
        {"2008_001322.jpg", true, true, {}},
        {"2007_007763.jpg", true, true, {}},
        {"2008_001009.jpg", true, true, {}},
        {"2008_002079.jpg", true, false, {}},
        {"bald-collage.jpg", false, false, {}},
    };
    return all;
}

TEST(SkinPhotos, TheForegroundCoversThePeopleAndNotTheBackground) {
    for (const Photo& photo : photos()) {
        SCOPED_TRACE(photo.name);
        const Analysis& a = analysed(photo.name, true);
        ASSERT_FALSE(a.faces.empty());
        const cv::Size size = a.foreground.size();
        EXPECT_EQ(size, cv::Size(int(a.photo->size().width), int(a.photo->size().height)));
        for (std::size_t f = 0; f < a.faces.size(); ++f) {
            SCOPED_TRACE(f);
            const Regions r(*a.faces[f]);
            EXPECT_GE(shareOn(a.foreground, r.outline()), 0.97) << "face";
            const double neck = shareOn(a.foreground, r.neck());
            if (neck >= 0) { EXPECT_GE(neck, 0.9) << "neck"; }
            // Shoulders of one person alone: in a group they hide behind each other.
            for (int side : {0, 1}) {
                const double shoulder = shareOn(a.foreground, r.shoulder(side));
                if (a.faces.size() == 1 && shoulder >= 0) { EXPECT_GE(shoulder, 0.9) << "shoulder " << side; }
            }
        }
        if (!photo.hair.empty()) {
            cv::Mat hair = cv::Mat::zeros(size, CV_8U);
            cv::fillPoly(hair, std::vector<std::vector<cv::Point>>{photo.hair}, cv::Scalar(255));
            EXPECT_GE(shareOn(a.foreground, hair), 0.9) << "hair";
        }
        if (photo.topCornersBackground)
            for (bool right : {false, true}) {
                EXPECT_LE(shareOn(a.foreground, corner(size, right, false)), 0.02) << right;
            }
    }
}

// The limits, over every face of every photo.
void expectSkinWithin(bool withNetwork, const std::vector<Photo>& chosen) {
    for (const Photo& photo : chosen) {
        SCOPED_TRACE(photo.name);
        const Analysis& a = analysed(photo.name, withNetwork);
        for (std::size_t f = 0; f < a.faces.size(); ++f) {
            SCOPED_TRACE(f);
            const Regions r(*a.faces[f]);
            for (int side : {0, 1}) {
                EXPECT_GE(shareOn(a.skin, r.cheek(side)), 0.9) << "cheek " << side;
                EXPECT_LE(shareOn(a.skin, r.eye(side)), 0.05) << "eye " << side;
                EXPECT_LE(shareOn(a.skin, r.brow(side)), 0.1) << "brow " << side;
            }
            EXPECT_GE(shareOn(a.skin, r.noseRegion()), 0.9) << "nose";
            EXPECT_LE(shareOn(a.skin, r.lips()), 0.05) << "lips";
        }
        const cv::Size size = a.skin.size();
        if (!photo.hair.empty()) {
            cv::Mat hair = cv::Mat::zeros(size, CV_8U);
            cv::fillPoly(hair, std::vector<std::vector<cv::Point>>{photo.hair}, cv::Scalar(255));
            EXPECT_LE(shareOn(a.skin, hair), withNetwork ? 0.05 : 0.15) << "hair";
        }
        for (bool right : {false, true})
            for (bool bottom : {false, true})
                if (bottom ? photo.bottomCornersSkinless : photo.topCornersBackground) {
                    EXPECT_LE(shareOn(a.skin, corner(size, right, bottom)), 0.02) << right << bottom;
                }
    }
}

TEST(SkinPhotos, TheSkinMaskCoversCheeksForeheadAndNoseAndLeavesTheRestOut) {
    expectSkinWithin(true, photos());
    // A bare forehead is skin: up to the fringe on the portrait, a wide one on the close-up.
    for (const auto& [name, top] : {std::pair{"portrait.png", 0.18f}, {"closeup-hair.jpg", 0.5f}}) {
        const Analysis& a = analysed(name, true);
        EXPECT_GE(shareOn(a.skin, Regions(*a.faces.front()).forehead(top)), 0.9) << name;
    }
}

TEST(SkinPhotos, WithoutTheNetworkTheBuiltInBackendsStillFindThePersonAndTheFaceSkin) {
    expectSkinWithin(false, {photos()[0], photos()[2]});
    for (const Photo& photo : {photos()[0], photos()[2]}) {
        const Analysis& a = analysed(photo.name, false);
        for (const auto& face : a.faces) EXPECT_GE(shareOn(a.foreground, Regions(*face).outline()), 0.97) << photo.name;
    }
}

// Without faces the skin is found by the fixed skin-colour window within whatever the person model
// takes for foreground (on the dogs: their fur, and brown muzzles as skin).
TEST(SkinPhotos, APhotoWithoutPeopleHasNoFacesAndSkinOnlyInItsForeground) {
    const Analysis& a = analysed("no-people-dogs.jpg", true);
    EXPECT_TRUE(a.faces.empty());
    EXPECT_EQ(a.skin.size(), a.foreground.size());
    EXPECT_EQ(cv::countNonZero((a.skin >= 128) & (a.foreground < 128)), 0);
}

// ---- The automatic retouch ---------------------------------------------------------------------

// What the canvas does: the skin mask blurred (radius 0.04 of the first face's box height, at most
// 20), the picture smoothed and blended at 0.79, kept through the blurred mask.
struct Retouch {
    cv::Mat before, after, mask;  // BGRA, BGRA, CV_8UC1
};

Retouch retouched(const Analysis& a) {
    auto& resources = RenderingResources::shared();
    const double radius = a.faces.empty() ? 20 : std::min(20.0, 0.04 * a.faces.front()->getBoundingBox().height());
    cv::Mat mask;
    cv::GaussianBlur(a.skinPicture->uprightBitmap().mat(), mask, {0, 0}, radius);
    const core::Size2D size = a.photo->size();
    auto pass = MetalShader::make<AutoRetouchBlend_Metal>(size);
    auto drawer = MetalShader::make<ModifiedRetouchDrawer_Metal>(size);
    const auto source = test::textureOf(a.photo);
    pass->generateFilteredTexture(a.photo);
    pass->setFilterIntensityValue(0.79f);
    pass->drawWithTexture(source, nullptr);
    const auto target = resources.getTextureOf(size);
    drawer->applyModifiedRetouchFrom(source, test::textureOf(img::Image::make(img::Bitmap(mask))), pass->blenedTexture(), target);
    Retouch r{a.photo->uprightBitmap().mat(), test::pixelsOf(target).mat().clone(), cv::Mat()};
    cv::extractChannel(mask, r.mask, 0);
    return r;
}

// The skin's fine structure at the smoothing's own scale: the energy of the luminance's dark detail
// (darker than the picture blurred by `sigma`), over a region.
double darkDetailEnergy(const cv::Mat& bgra, const cv::Mat& region, double sigma) {
    cv::Mat grey, smooth;
    cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
    grey.convertTo(grey, CV_32F);
    cv::GaussianBlur(grey, smooth, {0, 0}, sigma);
    cv::Mat dark = cv::min(grey - smooth, 0), energy = dark.mul(dark);
    energy.setTo(0, region == 0);
    return cv::sum(energy)[0];
}

// High-pass skin smoothing lifts the skin's dark detail (pores, shadows of blemishes) towards the
// skin around it and brightens the skin a little; sharpening keeps it crisp. Outside the skin mask
// nothing changes.
TEST(SkinPhotos, TheAutomaticRetouchEvensTheSkinAndChangesNothingElse) {
    // On small faces the high pass's radius is a few pixels and the sharpening outweighs the lift.
    for (const auto& [name, evened] : {std::pair{"portrait.png", true}, {"closeup-hair.jpg", true}, {"2008_001322.jpg", false}}) {
        SCOPED_TRACE(name);
        const Analysis& a = analysed(name, true);
        const Retouch r = retouched(a);
        cv::Mat skin = r.mask >= 250, outside = r.mask == 0;
        cv::erode(skin, skin, cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5}));
        ASSERT_GT(cv::countNonZero(skin), 100);
        const double sigma = std::ceil(0.006 * a.photo->size().width);  // the high pass's radius
        const double before = darkDetailEnergy(r.before, skin, sigma), after = darkDetailEnergy(r.after, skin, sigma);
        std::printf("%s: dark detail of the skin %.0f → %.0f (%.0f %%)\n", name, before, after, 100 * after / before);
        if (evened) { EXPECT_LT(after, 0.9 * before); }
        const auto lightness = [&](const cv::Mat& bgra) {
            cv::Mat grey;
            cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
            return cv::mean(grey, skin)[0];
        };
        EXPECT_GT(lightness(r.after), lightness(r.before) + 1);

        cv::Mat difference;
        cv::absdiff(r.before, r.after, difference);
        std::vector<cv::Mat> channels;
        cv::split(difference, channels);
        for (const cv::Mat& channel : channels) {
            double most = 0;
            cv::minMaxLoc(channel, nullptr, &most, nullptr, nullptr, outside);
            EXPECT_LE(most, 2) << "outside the skin mask";
        }
        cv::Mat pair;
        cv::hconcat(r.before, r.after, pair);
        img::Image::make(img::Bitmap(pair))->writePNG(test::outputPath("retouch_" + stem(name) + ".png"));
    }
}

}  // namespace
}  // namespace pellix
