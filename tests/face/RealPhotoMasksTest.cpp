// Hair and facial-hair masks on real photos, against regions marked by looking at them
// (tests/data/faces/expected-regions.json): group photos with small faces, a close-up, bald heads,
// a photo without people. Every marked face is checked where the hair model sees it (its middle
// crop), with the shipped network and without it; a few photos go through the whole hair build.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>

#include "face/FaceDetector.hpp"
#include "face/MaskManager.hpp"
#include "face/ModelManager.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ml/Model.hpp"
#include "platform/ml/SkinHairNetwork.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;

namespace {

enum class Forehead { bare, covered, unsure };
enum class LowerFace { shaven, facialHair, unsure };

// A face as marked on its photo.
struct MarkedFace {
    cv::Point2d near;  // the top of the nose bridge
    Forehead forehead;
    bool bald;
    LowerFace lowerFace;
    std::vector<cv::Point> hair;  // empty where none was marked
    bool networkMisses;           // the shipped network is known to get this face wrong
    bool facialHairMisses;        // its facial hair is known to be missed
};

using MarkedPhotos = std::map<std::string, std::vector<MarkedFace>>;

const MarkedPhotos& markedPhotos() {
    static const MarkedPhotos photos = [] {
        std::ifstream file(test::dataPath("faces/expected-regions.json"));
        const auto document = nlohmann::json::parse(file);
        MarkedPhotos read;
        for (const auto& [name, faces] : document.at("photos").items()) {
            auto& marked = read[name];
            for (const auto& face : faces) {
                const std::string forehead = face.at("forehead"), lower = face.at("lowerFace");
                MarkedFace m{{face.at("near")[0].get<double>(), face.at("near")[1].get<double>()},
                             forehead == "bare" ? Forehead::bare : forehead == "covered" ? Forehead::covered
                                                                                         : Forehead::unsure,
                             face.at("scalp") == "bald",
                             lower == "shaven" ? LowerFace::shaven : lower == "facialHair" ? LowerFace::facialHair
                                                                                          : LowerFace::unsure,
                             {},
                             face.contains("networkMisses"),
                             face.contains("facialHairMisses")};
                for (const auto& p : face.value("hair", nlohmann::json::array())) m.hair.emplace_back(p[0], p[1]);
                marked.push_back(std::move(m));
            }
        }
        return read;
    }();
    return photos;
}

std::shared_ptr<img::Image> photoNamed(const std::string& name) {
    auto loaded = img::Image::load(test::dataPath("faces/" + name));
    if (!loaded) throw std::runtime_error(loaded.error());
    return *loaded;
}

// Regions of a face measured from its points (dN is dlib's point N), in pixels of a picture
// whose origin lies at `origin` in the photo.
struct MeasuredRegions {
    MeasuredRegions(const std::vector<core::Point2D>& points, cv::Point origin) {
        for (const auto& p : points) d.emplace_back(float(p.x - origin.x), float(p.y - origin.y));
        cv::Point2f brows(0, 0);
        for (int i = 17; i <= 26; ++i) brows += d[i] * 0.1f;
        up = brows - d[8];
        up *= 1.0f / float(cv::norm(up));
        bridge = float(cv::norm(d[27] - d[30]));
        width = float(cv::norm(d[16] - d[0]));
    }
    // The brows lifted from `from` to `to` nose-bridge lengths, between brow points `a` and `b`.
    std::vector<cv::Point> band(float from, float to, int a = 17, int b = 26) const {
        std::vector<cv::Point> polygon;
        for (int i = a; i <= b; ++i) polygon.push_back(d[i] + up * (from * bridge));
        for (int i = b; i >= a; --i) polygon.push_back(d[i] + up * (to * bridge));
        return polygon;
    }
    std::vector<cv::Point> forehead() const { return band(0, 0.6f); }  // the bare forehead
    std::vector<cv::Point> scalp() const { return band(1.0f, 2.2f, 18, 25); }
    // Inside the jaw, below the nose, outside the lips.
    cv::Mat lowerFace(cv::Size size) const {
        std::vector<cv::Point> jaw, lips;
        for (int i = 2; i <= 14; ++i) jaw.push_back(d[i]);
        for (int i = 35; i >= 31; --i) jaw.push_back(d[i]);
        for (int i = 48; i <= 59; ++i) lips.push_back(d[i]);
        cv::Mat mouth = fill(size, lips);
        const int grow = std::max(3, int(0.06 * width) | 1);
        cv::dilate(mouth, mouth, cv::getStructuringElement(cv::MORPH_ELLIPSE, {grow, grow}));
        return fill(size, jaw) & ~mouth;
    }
    static cv::Mat fill(cv::Size size, const std::vector<cv::Point>& polygon) {
        cv::Mat mask = cv::Mat::zeros(size, CV_8U);
        cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{polygon}, cv::Scalar(255));
        return mask;
    }
    std::vector<cv::Point2f> d;
    cv::Point2f up;
    float bridge, width;
};

// The share of a region's pixels where a mask is more on than off.
double shareOn(const cv::Mat& mask, const cv::Mat& region) {
    const int area = cv::countNonZero(region);
    return area ? cv::countNonZero((mask >= 128) & region) / double(area) : 0;
}

// The detected face nearest to each marked one (none when none lies within a third of a face
// width), and the detected faces no marked face claimed.
struct Matching {
    std::vector<int> detectedOf;  // per marked face, or −1
    std::vector<int> unclaimed;
};

Matching match(const std::vector<MarkedFace>& marked, const std::vector<FaceLandMarkPtr>& detected) {
    Matching m{std::vector<int>(marked.size(), -1), {}};
    std::vector<bool> taken(detected.size(), false);
    for (std::size_t i = 0; i < marked.size(); ++i) {
        double best = 1e9;
        for (std::size_t f = 0; f < detected.size(); ++f) {
            const auto& p = detected[f]->landmarks68();
            const double distance = std::hypot(p[27].x - marked[i].near.x, p[27].y - marked[i].near.y);
            const double width = std::hypot(p[16].x - p[0].x, p[16].y - p[0].y);
            if (!taken[f] && distance < best && distance < width / 3) best = distance, m.detectedOf[i] = int(f);
        }
        if (m.detectedOf[i] >= 0) taken[m.detectedOf[i]] = true;
    }
    for (std::size_t f = 0; f < detected.size(); ++f)
        if (!taken[f]) m.unclaimed.push_back(int(f));
    return m;
}

struct Detection {
    std::shared_ptr<img::Image> photo;
    std::vector<FaceLandMarkPtr> faces;
    Matching matching;
};

const std::map<std::string, Detection>& detections() {
    static const std::map<std::string, Detection> all = [] {
        std::map<std::string, Detection> found;
        for (const auto& [name, marked] : markedPhotos()) {
            Detection& d = found[name];
            d.photo = photoNamed(name);
            FaceDetector::detectFaceFrom(*d.photo, [&](const std::vector<FaceLandMarkPtr>& faces) { d.faces = faces; });
            d.matching = match(marked, d.faces);
        }
        return found;
    }();
    return all;
}

// What the hair model finds on one face's middle crop (CV_8UC1, 255 is certain hair): head hair
// away from the lower face, facial hair in it.
cv::Mat hairOnMiddleCrop(const ml::Model& model, const Detection& detection, int face, cv::Rect& crop) {
    const FaceLandMark& landmark = *detection.faces[face];
    const core::Rect2D mid = landmark.getMidLargeBoundingBoxWithImageSize(detection.photo->size());
    crop = cv::Rect(int(mid.minX()), int(mid.minY()), int(mid.width()), int(mid.height()));
    std::vector<FaceLandMark> others;
    for (const auto& other : detection.faces)
        if (other != detection.faces[face]) others.push_back(*other);
    const img::Bitmap picture(detection.photo->uprightBitmap().mat()(crop).clone());
    const auto output = model.predict(picture, ModelManager::faceHints(landmark, mid.origin, others));
    if (!output) throw std::runtime_error(output.error());
    const int side = model.contract().side;
    const cv::Mat plane(side, side, CV_32F, const_cast<float*>(output->elements<float>().data()) + side * side);
    cv::Mat hair;
    cv::resize(plane, hair, crop.size(), 0, 0, cv::INTER_LINEAR);
    hair.convertTo(hair, CV_8U, 255);
    return hair;
}

// Figures of one marked face.
struct Figures {
    std::string name;
    const MarkedFace* marked;
    double forehead = 0, scalp = 0, lowerFace = 0, hairCovered = -1;
};

Figures measure(std::string name, const MarkedFace& marked, const std::vector<core::Point2D>& points,
                const cv::Mat& hair, const cv::Mat& facialHair, cv::Point origin) {
    const MeasuredRegions regions(points, origin);
    const cv::Size size = hair.size();
    Figures f{std::move(name), &marked};
    f.forehead = shareOn(hair, MeasuredRegions::fill(size, regions.forehead()));
    f.scalp = shareOn(hair, MeasuredRegions::fill(size, regions.scalp()));
    f.lowerFace = shareOn(facialHair, regions.lowerFace(size));
    if (!marked.hair.empty()) {
        std::vector<cv::Point> outline;
        for (const cv::Point& p : marked.hair) outline.push_back(p - origin);
        f.hairCovered = shareOn(hair, MeasuredRegions::fill(size, outline));
    }
    std::printf("%-26s forehead %5.1f %%  scalp %5.1f %%  lower face %5.1f %%", f.name.c_str(), 100 * f.forehead,
                100 * f.scalp, 100 * f.lowerFace);
    if (f.hairCovered >= 0) std::printf("  marked hair covered %5.1f %%", 100 * f.hairCovered);
    std::printf("\n");
    return f;
}

// The limits, multiplied by `slack` (for the built-in backend, which also answers for the faces the
// network is known to get wrong). With the network, facial hair is found where a face has some.
void expectWithin(const std::vector<Figures>& all, double slack, bool withNetwork) {
    int withFacialHair = 0, found = 0;
    for (const Figures& f : all) {
        if (withNetwork && f.marked->networkMisses) continue;
        if (f.marked->forehead == Forehead::bare) {
            EXPECT_LE(f.forehead, 0.10 * slack) << f.name << ": bare forehead";
        }
        if (f.marked->bald) {
            EXPECT_LE(f.scalp, 0.10 * slack) << f.name << ": bald scalp";
        }
        if (f.marked->lowerFace == LowerFace::shaven) {
            EXPECT_LE(f.lowerFace, 0.05 * slack) << f.name << ": clean-shaven lower face";
        }
        if (f.marked->lowerFace == LowerFace::facialHair) {
            ++withFacialHair;
            found += f.lowerFace >= 0.2;
            if (withNetwork && !f.marked->facialHairMisses) {
                EXPECT_GE(f.lowerFace, 0.2) << f.name << ": facial hair";
            }
        }
    }
    std::printf("facial hair found on %d of %d faces that have some\n", found, withFacialHair);
}

// One network run per face: the hair model over the middle crop, as the hair build runs it.
std::vector<Figures> runnerFigures(bool withNetwork) {
    ml::SkinHairNetwork::chooseFile(withNetwork ? std::nullopt : std::optional(test::outputPath("none.onnx")));
    const auto model = ml::Model::named("hair_segmentation_mobilenet_512x512");
    ml::SkinHairNetwork::chooseFile(std::nullopt);
    if (!model || (*model)->runsSkinHairNetwork() != withNetwork) throw std::runtime_error("no hair model");
    std::vector<Figures> all;
    for (const auto& [name, marked] : markedPhotos()) {
        const Detection& detection = detections().at(name);
        for (std::size_t i = 0; i < marked.size(); ++i) {
            const int face = detection.matching.detectedOf[i];
            if (face < 0) continue;
            cv::Rect crop;
            const cv::Mat hair = hairOnMiddleCrop(**model, detection, face, crop);
            all.push_back(measure(name + " face " + std::to_string(i), marked[i],
                                  detection.faces[face]->landmarks68(), hair, hair, crop.tl()));
        }
    }
    return all;
}

TEST(RealPhotoMasks, EveryMarkedFaceIsFoundAndNoOther) {
    for (const auto& [name, marked] : markedPhotos()) {
        const Detection& detection = detections().at(name);
        for (std::size_t i = 0; i < marked.size(); ++i)
            EXPECT_GE(detection.matching.detectedOf[i], 0) << name << ": marked face " << i;
        EXPECT_TRUE(detection.matching.unclaimed.empty()) << name << ": faces not marked";
    }
}

TEST(RealPhotoMasks, HairStopsAtTheForeheadLeavesBaldScalpsAndFindsBeardsWithTheNetwork) {
    expectWithin(runnerFigures(true), 1, true);
}

TEST(RealPhotoMasks, TheBuiltInBackendHoldsAtTwiceTheLimits) { expectWithin(runnerFigures(false), 2, false); }

// The detected face whose nose bridge lies nearest to a point.
int faceNear(const std::vector<FaceLandMarkPtr>& faces, cv::Point2d near) {
    int best = -1;
    double distance = 1e9;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const auto& p = faces[f]->landmarks68()[27];
        if (const double d = std::hypot(p.x - near.x, p.y - near.y); d < distance) distance = d, best = int(f);
    }
    return best;
}

// The whole hair build: the large and middle mattes put together, the beard, other people.
class RealPhotoHairBuild : public ::testing::Test {
protected:
    struct Built {
        cv::Mat photo;  // BGR
        std::vector<FaceLandMarkPtr> faces;
        std::vector<cv::Mat> hair, beard;
    };

    // The photo with its faces' hair and beard masks. With `only`, just the face whose nose bridge
    // lies nearest that point is built (the others' masks are empty), unless the whole photo was
    // built already: the other faces of a group photo would cost builds that no test reads.
    static const Built& built(const std::string& name, std::optional<cv::Point2d> only = std::nullopt) {
        static std::map<std::string, Built> cache;
        if (const auto found = cache.find(name); found != cache.end()) return found->second;
        const std::string key = only ? name + " at " + std::to_string(only->x) + ", " + std::to_string(only->y) : name;
        if (const auto found = cache.find(key); found != cache.end()) return found->second;
        const auto photo = photoNamed(name);
        auto& manager = MaskManager::shared();
        manager.image = photo;
        manager.processImageWithCallback([] {});
        Built b;
        cv::cvtColor(photo->uprightBitmap().mat(), b.photo, cv::COLOR_BGRA2BGR);
        for (const auto& face : manager.faceDataArr) b.faces.push_back(face->landmark);
        const int chosen = only ? faceNear(b.faces, *only) : -1;
        int pending = 0;
        for (int f = 0; f < manager.faceCount(); ++f)
            if (!only || f == chosen) ++pending, manager.faceData(f)->processHairMask(photo, [&] { --pending; });
        if (!core::RunLoop::runUntil([&] { return pending == 0; }, 300)) throw std::runtime_error("builds never end");
        for (const auto& face : manager.faceDataArr) {
            for (auto [mask, into] : {std::pair{face->mask_hair, &b.hair}, {face->mask_beard, &b.beard}}) {
                into->push_back(mask ? mask->channel(2) : cv::Mat::zeros(b.photo.size(), CV_8U));
            }
        }
        if (!only) writeOverlay(name, b);
        return cache[key] = std::move(b);
    }

    // The photo with every face's hair in green and facial hair in red, for a person to look at.
    static void writeOverlay(const std::string& name, const Built& b) {
        cv::Mat shown = b.photo.clone();
        const auto tint = [&](const cv::Mat& mask, const cv::Scalar& colour) {
            cv::Mat tinted(shown.size(), shown.type(), colour), blended;
            cv::addWeighted(shown, 0.45, tinted, 0.55, 0, blended);
            blended.copyTo(shown, mask >= 128);
        };
        for (std::size_t i = 0; i < b.faces.size(); ++i) {
            tint(b.hair[i], {60, 220, 60});
            tint(b.beard[i], {40, 40, 230});
        }
        img::Image::make(img::Bitmap::fromStraight(shown))
            ->writePNG(test::outputPath("real_hair_" + name.substr(0, name.rfind('.')) + ".png"));
    }
};

// The longest straight step of the mask (on to off, or back) across a crop's edge inside the
// photo: a mask cut off by its crop. Hair meets an edge here and there; a block cut off by a crop
// follows it for longer than a fifth of the face.
int straightCut(const cv::Mat& mask, const cv::Rect& crop) {
    const cv::Rect photo(cv::Point(), mask.size());
    int longest = 0;
    const auto edge = [&](cv::Point start, cv::Point along, cv::Point outward, int length) {
        int run = 0;
        for (int i = 0; i < length; ++i) {
            const cv::Point inside = start + along * i, outside = inside + outward;
            if (!photo.contains(inside) || !photo.contains(outside)) {
                run = 0;
                continue;
            }
            run = (mask.at<std::uint8_t>(inside) >= 128) != (mask.at<std::uint8_t>(outside) >= 128) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    };
    edge(crop.tl(), {1, 0}, {0, -1}, crop.width);
    edge({crop.x, crop.br().y - 1}, {1, 0}, {0, 1}, crop.width);
    edge(crop.tl(), {0, 1}, {-1, 0}, crop.height);
    edge({crop.br().x - 1, crop.y}, {0, 1}, {1, 0}, crop.height);
    return longest;
}

TEST_F(RealPhotoHairBuild, MasksFollowTheHairAcrossTheCropsAndStopAtTheForehead) {
    for (const char* name : {"closeup-hair.jpg", "2008_001322.jpg", "2008_001009.jpg"}) {
        const Built& b = built(name);
        const auto& marked = markedPhotos().at(name);
        const Matching matching = match(marked, b.faces);
        std::vector<Figures> all;
        for (std::size_t i = 0; i < marked.size(); ++i) {
            const int f = matching.detectedOf[i];
            ASSERT_GE(f, 0) << name << ": marked face " << i;
            const FaceLandMark& face = *b.faces[f];
            const std::string label = std::string(name) + " face " + std::to_string(i);
            all.push_back(measure(label, marked[i], face.landmarks68(), b.hair[f], b.beard[f], {0, 0}));
            if (all.back().hairCovered >= 0) {
                EXPECT_GE(all.back().hairCovered, 0.8) << label << ": marked hair";
            }
            const core::Size2D size = {double(b.photo.cols), double(b.photo.rows)};
            for (const core::Rect2D& box :
                 {face.getMidLargeBoundingBoxWithImageSize(size), face.getLargeBoundingBoxWithImageSize(size)}) {
                const cv::Rect crop(int(box.minX()), int(box.minY()), int(box.width()), int(box.height()));
                EXPECT_LE(straightCut(b.hair[f], crop), int(0.2 * MeasuredRegions(face.landmarks68(), {}).width))
                    << label << ": hair cut off along a crop's edge";
            }
        }
        expectWithin(all, 1, true);
    }
}

// Long hair falls past the crops the face's hair is found in: the mask follows it down to where
// it ends (strands marked by looking at the photo, below the chin), and ends nowhere in a straight
// line along a crop's edge.
TEST_F(RealPhotoHairBuild, LongHairIsFollowedPastTheFacesCrops) {
    const Built& b = built("group-long-hair.jpg");
    struct LongHair {
        const char* who;
        cv::Point2d near;  // the top of the nose bridge
        std::vector<std::vector<cv::Point>> strands;
    };
    const LongHair women[] = {
        {"the woman on the left", {112, 300},
         {{{40, 445}, {78, 445}, {85, 525}, {55, 525}}, {{62, 540}, {88, 540}, {94, 568}, {72, 568}}}},
        {"the woman on the right", {1180, 315}, {{{1222, 405}, {1236, 405}, {1236, 420}, {1224, 420}}}},
    };
    const core::Size2D size = {double(b.photo.cols), double(b.photo.rows)};
    for (const LongHair& woman : women) {
        SCOPED_TRACE(woman.who);
        const int f = faceNear(b.faces, woman.near);
        ASSERT_GE(f, 0);
        const FaceLandMark& face = *b.faces[f];
        const auto& points = face.landmarks68();
        ASSERT_LT(std::hypot(points[27].x - woman.near.x, points[27].y - woman.near.y), 40) << "the face is found";
        const cv::Rect mid = [&] {
            const core::Rect2D box = face.getMidLargeBoundingBoxWithImageSize(size);
            return cv::Rect(int(box.minX()), int(box.minY()), int(box.width()), int(box.height()));
        }();
        std::printf("%s: chin at %.0f, the middle crop ends at %d\n", woman.who, points[8].y, mid.br().y);
        for (const auto& strand : woman.strands) {
            EXPECT_GT(cv::boundingRect(strand).y, points[8].y) << "a strand below the chin";
            EXPECT_GE(shareOn(b.hair[f], MeasuredRegions::fill(b.hair[f].size(), strand)), 0.8) << "a strand of long hair";
        }
        const cv::Rect photo(0, 0, b.photo.cols, b.photo.rows);
        for (const core::Rect2D& box :
             {face.getMidLargeBoundingBoxWithImageSize(size), face.getLargeBoundingBoxWithImageSize(size)}) {
            const cv::Rect crop(int(box.minX()), int(box.minY()), int(box.width()), int(box.height()));
            EXPECT_LE(straightCut(b.hair[f], crop & photo), int(0.2 * MeasuredRegions(points, {}).width))
                << "hair cut off along a crop's edge";
        }
    }
}

// The photo with the hair of the faces named tinted green and the boxes a test checks outlined in
// yellow, under the tests' output folder for a person to look at.
void writeChecked(const cv::Mat& photo, const std::vector<cv::Mat>& hair, const std::vector<cv::Rect>& boxes,
                  const std::string& file) {
    cv::Mat shown = photo.clone();
    for (const cv::Mat& mask : hair) {
        cv::Mat tinted(shown.size(), shown.type(), cv::Scalar(60, 220, 60)), blended;
        cv::addWeighted(shown, 0.45, tinted, 0.55, 0, blended);
        blended.copyTo(shown, mask >= 128);
    }
    for (const cv::Rect& box : boxes) cv::rectangle(shown, box, cv::Scalar(0, 255, 255), 1);
    img::Image::make(img::Bitmap::fromStraight(shown))->writePNG(test::outputPath(file));
}

// Long hair is coloured down to where it ends on both sides of the face: the lower end of every
// strand that falls past the women's chins, marked by looking at the photo, lies under their hair
// masks. (The thin, lit tips of the right woman's hair and the left woman's strand behind her
// cards are taken for skin by the network at every framing, and are not marked.)
TEST_F(RealPhotoHairBuild, LongHairIsColouredDownToTheEndsOfItsStrandsOnBothSides) {
    const Built& b = built("group-long-hair.jpg");
    struct StrandEnd {
        const char* which;
        cv::Point2d near;  // the top of the woman's nose bridge
        cv::Rect end;
    };
    const StrandEnd ends[] = {
        {"the left woman's hair on the left", {112, 300}, {62, 560, 38, 36}},
        {"the right woman's hair on the left", {1180, 315}, {1124, 372, 22, 26}},
        {"the right woman's hair on the right", {1180, 315}, {1222, 395, 20, 23}},
    };
    std::vector<cv::Mat> shown;
    std::vector<cv::Rect> boxes;
    for (const StrandEnd& strand : ends) {
        const int f = faceNear(b.faces, strand.near);
        ASSERT_GE(f, 0);
        cv::Mat box = cv::Mat::zeros(b.photo.size(), CV_8U);
        box(strand.end).setTo(255);
        EXPECT_GE(shareOn(b.hair[f], box), 0.8) << strand.which;
        shown.push_back(b.hair[f]);
        boxes.push_back(strand.end);
    }
    writeChecked(b.photo, shown, boxes, "real_hair_strand_ends_group-long-hair.png");
}

// A girl stands behind a woman, her chin above the woman's head: each keeps her own hair. The
// girl's hair falls past her chin beside her neck onto the woman's head (a box on it, marked by
// looking at the photo) and is hers, not the woman's; the patterned wall beside the woman's head,
// between the clock and the girl's hair (another box), is no one's hair.
TEST_F(RealPhotoHairBuild, EachOfTwoHeadsKeepsItsOwnHairAndTheWallBesideThemIsNoOnes) {
    const Built& b = built("2008_001009.jpg");
    const cv::Rect wall(60, 125, 50, 75), girlsStrand(134, 135, 12, 23);
    const int woman = faceNear(b.faces, {164, 236}), girl = faceNear(b.faces, {181, 102});
    ASSERT_GE(woman, 0);
    ASSERT_GE(girl, 0);
    ASSERT_NE(woman, girl);
    for (std::size_t f = 0; f < b.faces.size(); ++f)
        EXPECT_EQ(cv::countNonZero(b.hair[f](wall)), 0) << "face " << f << "'s hair mask on the wall";
    cv::Mat strand = cv::Mat::zeros(b.photo.size(), CV_8U);
    strand(girlsStrand).setTo(255);
    EXPECT_GE(shareOn(b.hair[girl], strand), 0.8) << "the girl's hair past her chin";
    EXPECT_LE(shareOn(b.hair[woman], strand), 0.1) << "the girl's hair in the woman's mask";
    writeChecked(b.photo, {b.hair[woman], b.hair[girl]}, {wall, girlsStrand}, "real_hair_two_heads_2008_001009.png");
}

// The dark foliage behind the man on the left of 2008_001322.jpg (marked by looking at the photo,
// a quarter of a face clear of the heads, where dark hair meets dark leaves with no clear edge) is
// no one's hair: the hair colour touches none of it.
TEST_F(RealPhotoHairBuild, DarkFoliageBehindAHeadIsNotItsHair) {
    const Built& b = built("2008_001322.jpg");
    cv::Mat foliage = cv::Mat::zeros(b.photo.size(), CV_8U);
    for (const cv::Rect& r : {cv::Rect(0, 0, 280, 118), cv::Rect(0, 0, 88, 240), cv::Rect(196, 118, 102, 42)})
        foliage(r).setTo(255);
    cv::Mat shown = b.photo.clone();
    for (std::size_t f = 0; f < b.faces.size(); ++f) {
        const cv::Mat coloured = b.hair[f] > 0;
        EXPECT_EQ(cv::countNonZero(coloured & foliage), 0) << "face " << f << "'s hair colour on the foliage";
        shown.setTo(cv::Scalar(0, 0, 255), coloured & foliage);
    }
    cv::Mat edges;
    cv::morphologyEx(foliage, edges, cv::MORPH_GRADIENT, cv::Mat());
    shown.setTo(cv::Scalar(255, 255, 0), edges);
    img::Image::make(img::Bitmap::fromStraight(shown))->writePNG(test::outputPath("real_hair_foliage_2008_001322.png"));
}

// Boxes drawn by looking at the photos, on a face's hair (mostly its hair: also where the face's
// middle crop, which ends at the face's side, does not see it) and on what the network takes for
// hair beside a head (a patterned wall, leaves above a bald scalp, a collar under hair or beside a
// turned cheek; no one's hair).
TEST_F(RealPhotoHairBuild, HairStaysOffTheWallsLeavesAndCollarsBesideTheHeads) {
    struct Box {
        const char* photo;
        cv::Point2d near;  // the top of the nose bridge of the face whose hair it is or is beside
        cv::Rect box;
        bool hair;
        const char* what;
    };
    const Box boxes[] = {
        {"closeup-hair.jpg", {279, 393}, {400, 22, 30, 8}, true, "the sunlit, lighter ends on top of the man's hair"},
        {"2008_001009.jpg", {181, 102}, {132, 112, 14, 30}, true, "the girl's hair beside her cheek"},
        {"2008_001009.jpg", {181, 102}, {122, 168, 25, 12}, false, "the wallpaper below the girl's hair, left of her chin"},
        {"2008_001322.jpg", {144, 179}, {101, 150, 8, 25}, true, "the left man's hair above his ear"},
        {"2008_001322.jpg", {144, 179}, {144, 127, 9, 7}, false, "the leaves just above the left man's bald scalp"},
        {"2008_001322.jpg", {389, 185}, {438, 161, 8, 10}, true, "the grey-haired man's hair above his right ear, past his face's side"},
        {"2007_007763.jpg", {331, 248}, {365, 215, 10, 30}, true, "the hair of the woman turned sideways"},
        {"2007_007763.jpg", {331, 248}, {347, 284, 10, 9}, false, "her collar under her hair"},
        {"2008_002079.jpg", {69, 205}, {81, 215, 10, 20}, false, "the collar and tie beside the young man's cheek"},
    };
    std::map<std::string, std::vector<std::pair<cv::Point2d, cv::Rect>>> drawn;
    for (const Box& b : boxes) {
        SCOPED_TRACE(std::string(b.photo) + ": " + b.what);
        const Built& built = RealPhotoHairBuild::built(b.photo, b.near);
        const int f = faceNear(built.faces, b.near);
        ASSERT_GE(f, 0);
        cv::Mat region = cv::Mat::zeros(built.photo.size(), CV_8U);
        region(b.box).setTo(255);
        if (b.hair) {
            EXPECT_GE(shareOn(built.hair[f], region), 0.7);
        } else {
            for (std::size_t other = 0; other < built.hair.size(); ++other)
                EXPECT_LE(shareOn(built.hair[other], region), 0.1) << "face " << other << "'s hair";
        }
        drawn[b.photo].emplace_back(b.near, b.box);
    }
    for (const auto& [photo, checked] : drawn) {
        // Each face's hair from the build that made it (a face built alone leaves the others empty).
        std::vector<cv::Mat> hair;
        std::vector<cv::Rect> rects;
        for (const auto& [near, box] : checked) {
            const Built& built = RealPhotoHairBuild::built(photo, near);
            hair.push_back(built.hair[faceNear(built.faces, near)]);
            rects.push_back(box);
        }
        writeChecked(RealPhotoHairBuild::built(photo, checked.front().first).photo, hair, rects,
                     "real_hair_boxes_" + photo.substr(0, photo.rfind('.')) + ".png");
    }
}

// Facial hair lies on the lower face. The beard is what the hair model still finds on the middle
// crop once the parsing's hair is taken out of it, which leaves the hair's rim at the temples and
// over the brows: none of it is a beard.
TEST_F(RealPhotoHairBuild, FacialHairLiesOnTheLowerFace) {
    for (const char* name : {"2008_001009.jpg", "2008_001322.jpg", "group-long-hair.jpg"}) {
        const Built& b = built(name);
        for (std::size_t f = 0; f < b.faces.size(); ++f) {
            const MeasuredRegions regions(b.faces[f]->landmarks68(), {});
            std::vector<cv::Point> lowerFace;
            for (int i = 2; i <= 14; ++i) lowerFace.push_back(regions.d[i]);
            for (int i = 35; i >= 31; --i) lowerFace.push_back(regions.d[i]);
            cv::Mat around = MeasuredRegions::fill(b.photo.size(), lowerFace);
            const int grow = std::max(3, int(0.1 * regions.width) | 1);
            cv::dilate(around, around, cv::getStructuringElement(cv::MORPH_ELLIPSE, {grow, grow}));
            EXPECT_EQ(cv::countNonZero((b.beard[f] >= 128) & ~around), 0) << name << " face " << f << ": beard off the lower face";
        }
    }
}

TEST_F(RealPhotoHairBuild, APhotoWithoutPeopleHasNoFaceAndNoError) {
    const auto photo = photoNamed("no-people-dogs.jpg");
    auto& manager = MaskManager::shared();
    manager.image = photo;
    bool called = false;
    manager.processImageWithCallback([&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_FALSE(manager.hasFaces());
}

}  // namespace

// A thin upper lip of nearly the skin's colour above a wide smile: its mask runs along the whole
// lip from corner to corner, as the lip's outline does, not only over its middle.
TEST(RealPhotoLips, AThinUpperLipIsCoveredFromCornerToCorner) {
    const auto photo = photoNamed("closeup-hair.jpg");
    auto& manager = MaskManager::shared();
    manager.image = photo;
    manager.processImageWithCallback([] {});
    ASSERT_EQ(manager.faceCount(), 1);
    const auto face = manager.faceData(0);
    bool built = false;
    face->processLipMask(photo, [&] { built = true; });
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return built; }, 300));
    const auto& p = face->landmark->landmarks68();
    std::vector<cv::Point> outline;
    for (int i : {48, 49, 50, 51, 52, 53, 54, 64, 63, 62, 61, 60}) outline.emplace_back(cvRound(p[i].x), cvRound(p[i].y));
    const cv::Mat upper = face->mask_lip_up->channel(2);
    const cv::Mat lip = MeasuredRegions::fill(upper.size(), outline);
    EXPECT_GE(cv::countNonZero(lip & (upper >= 128)), 0.8 * cv::countNonZero(lip));
    cv::Mat shown = photo->uprightBitmap().mat().clone();
    shown.setTo(cv::Scalar(0, 0, 255, 255), upper >= 128);
    cv::polylines(shown, std::vector<std::vector<cv::Point>>{outline}, true, cv::Scalar(255, 0, 0, 255));
    const cv::Rect box = (cv::boundingRect(outline) - cv::Point(20, 20) + cv::Size(40, 40)) & cv::Rect(0, 0, shown.cols, shown.rows);
    cv::Mat zoomed;
    cv::resize(shown(box), zoomed, {}, 4, 4, cv::INTER_NEAREST);
    img::Image::make(img::Bitmap(zoomed))->writePNG(test::outputPath("face_mask_upper_lip_closeup.png"));
}
