// The eye, nose, lip and face-shape passes on the real portrait: each slider end moves its part
// of the face the way a user expects, as our face analysis measures it on the result, and leaves
// the rest of the picture as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <opencv2/imgproc.hpp>

#include "effects/EyesBlend_Metal.hpp"
#include "effects/FaceBlend_Metal.hpp"
#include "effects/LipBlend_Metal.hpp"
#include "effects/NoseBlend_Metal.hpp"
#include "resources/shaders/FaceTuningWarps.hpp"
#include "tests/effects/FaceTuningSupport.hpp"
#include "tests/support/Portrait.hpp"

namespace pellix {
namespace {

using Maker = std::function<std::shared_ptr<GlimoraBlendBase>(core::Size2D, float)>;

// A pass of type Pass with one slider set to the value.
template <class Pass>
Maker slider(void (Pass::*set)(float)) {
    // The maker keeps only the setter and builds a new pass at each call, so no slider value leaks
    // from one check into another. Returning the base type lets one table hold makers for all four
    // kinds of pass.
    return [set](core::Size2D size, float value) {
        auto pass = MetalShader::make<Pass>(size);
        (pass.get()->*set)(value);
        return std::static_pointer_cast<GlimoraBlendBase>(pass);
    };
}

// The portrait's face, enlarged so that the face analysis places its points finely enough to
// see a slider's effect: a square around the face, 768 pixels wide.
struct PortraitFace {
    img::Bitmap picture;
    FaceLandMarkPtr face;
    std::vector<float> landmarks;
    gpu::TexturePtr texture;

    static const PortraitFace& shared() {
        // Built once at first use and then shared by the tests, because finding the face twice is
        // costly. If the constructor throws, the next caller tries again. The tests must treat it
        // as read-only.
        static const PortraitFace instance;
        return instance;
    }

private:
    PortraitFace() {
        const img::Bitmap& portrait = test::portraitBitmap();
        const auto found = test::facesIn(portrait);
        if (found.size() != 1) throw std::runtime_error("the portrait should show one face");
        const core::Rect2D box = found[0]->getModifiedBoundingBox();
        // The side is 2.4 times the width of the face's box: a box 100 wide gives a cut of 240,
        // which is then enlarged 3.2 times to 768.
        const int side = int(box.width() * 2.4);
        cv::Rect square(int(box.midX()) - side / 2, int(box.midY()) - side / 2, side, side);
        // Cutting the square to the portrait keeps the region valid when the face sits near a
        // border.
        square &= cv::Rect(0, 0, portrait.width(), portrait.height());
        cv::Mat enlarged;
        cv::resize(portrait.mat()(square), enlarged, {768, 768}, 0, 0, cv::INTER_CUBIC);
        picture = img::Bitmap(enlarged);
        // The face is searched again on the enlarged picture. The first result has the portrait's
        // coordinates and its coarser precision, so it serves only to place the cut. The landmarks
        // and the texture below are both derived from this picture and must stay in step with it.
        const auto faces = test::facesIn(picture);
        if (faces.size() != 1) throw std::runtime_error("the enlarged portrait should show one face");
        face = faces[0];
        landmarks = test::canvasLandmarks(*face, picture);
        texture = test::textureOf(picture);
    }
};

const PortraitFace& portrait() { return PortraitFace::shared(); }

// Before, the low end and the high end side by side, cut around the face.
void writeBeforeAfter(const std::string& name, const img::Bitmap& before, const img::Bitmap& low,
                      const img::Bitmap& high) {
    // One rectangle, taken from the unchanged face, cuts all three pictures, so a movement shows
    // as a shift between the panels.
    const cv::Rect around = test::grownBox(*portrait().face, 0.15) & cv::Rect(0, 0, before.width(), before.height());
    cv::Mat row;
    cv::hconcat(std::vector<cv::Mat>{before.mat()(around), low.mat()(around), high.mat()(around)}, row);
    img::Image::make(img::Bitmap(row.clone()))->writePNG(test::outputPath("face_tuning_" + name + ".png"));
}

// ---- What a user sees at the slider's ends -----------------------------------------------------

struct SliderCase {
    const char* name;
    Maker make;
    // Low and high refer to the measure and not to the number: the low end is the one where the
    // measure shrinks, so low may be greater than high.
    float low, high;                     // the slider's ends
    double test::FaceMeasures::*measure;  // what must grow towards the high end
    // Often the same as the measure itself. The smile divides by the mouth's width instead, since
    // the corners' rise can be close to 0 or negative and would make a poor divisor.
    double test::FaceMeasures::*unit;     // the change is a fraction of this measure before
    double least;                        // at least this fraction, each way
};

TEST(FaceTuningPassesTest, EachSliderEndMovesItsPartOfTheFaceAndNothingOutsideTheFace) {
    using M = test::FaceMeasures;
    // The nose lift runs from 1 to −1, as a lift of 1 brings the nose's bottom nearer to the eyes
    // and so makes the measure smaller. The least changes are lower bounds; a stronger warp passes
    // as well.
    const SliderCase cases[] = {
        {"eyes_size", slider(&EyesBlend_Metal::setSliderValueSize), -1, 1, &M::eyeWidth, &M::eyeWidth, 0.05},
        {"eyes_width", slider(&EyesBlend_Metal::setSliderValueWidth), -1, 1, &M::eyeWidth, &M::eyeWidth, 0.04},
        {"eyes_height", slider(&EyesBlend_Metal::setSliderValueHeight), -1, 1, &M::eyeHeight, &M::eyeHeight, 0.08},
        {"eyes_distance", slider(&EyesBlend_Metal::setSliderValueDistance), -1, 1, &M::eyeDistance, &M::eyeDistance,
         0.04},
        {"nose_size", slider(&NoseBlend_Metal::setSliderValueSize), -1, 1, &M::noseWidth, &M::noseWidth, 0.06},
        {"nose_width", slider(&NoseBlend_Metal::setSliderValueWidth), -1, 1, &M::noseWidth, &M::noseWidth, 0.05},
        // Lifting raises the bottom of the nose towards the eyes.
        {"nose_lift", slider(&NoseBlend_Metal::setSliderValueLift), 1, -1, &M::noseBottomBelowEyes,
         &M::noseBottomBelowEyes, 0.04},
        {"nose_tip", slider(&NoseBlend_Metal::setSliderValueTip), -1, 1, &M::noseWidth, &M::noseWidth, 0.03},
        {"lips_size", slider(&LipBlend_Metal::setSliderValueSize), -1, 1, &M::mouthHeight, &M::mouthHeight, 0.08},
        {"lips_width", slider(&LipBlend_Metal::setSliderValueWidth), -1, 1, &M::mouthWidth, &M::mouthWidth, 0.04},
        {"lips_height", slider(&LipBlend_Metal::setSliderValueHeight), -1, 1, &M::mouthHeight, &M::mouthHeight, 0.06},
        // The smile slider runs from 0 to 1; the corners rise against the middle of the mouth.
        {"face_smile", slider(&FaceBlend_Metal::setSliderValueSmile), 0, 1, &M::cornerRise, &M::mouthWidth, 0.03},
        {"face_width", slider(&FaceBlend_Metal::setSliderValueWidth), -1, 1, &M::faceWidth, &M::faceWidth, 0.03},
        {"face_jaw", slider(&FaceBlend_Metal::setSliderValueJaw), -1, 1, &M::jawWidth, &M::jawWidth, 0.03},
    };
    const auto& face = portrait();
    // Measured once on the unchanged face, as the common base for both ends of each slider.
    const test::FaceMeasures before = test::measure(*face.face);
    // The warps reach a little beyond the face's points: the cheeks push the background aside.
    const cv::Rect faceZone = test::grownBox(*face.face, 0.3);
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(c.name);
        img::Bitmap ends[2];
        for (int end = 0; end < 2; ++end) {
            const float value = end ? c.high : c.low;
            SCOPED_TRACE(value);
            // The shared texture is the input every time, so each end is drawn from the untouched
            // picture.
            ends[end] = test::drawn(*c.make(test::sizeOf(face.picture), value), face.texture, face.landmarks);
            EXPECT_EQ(test::changedOutside(face.picture, ends[end], faceZone), 0);
            // Only the smile gets here, with its low end of 0. It is the neutral position, so the
            // picture must be exactly the same and there is no change to measure.
            if (value == 0) {
                EXPECT_EQ(test::changedOutside(face.picture, ends[end], {}), 0);
                continue;
            }
            // An empty rectangle excludes nothing, so this counts changes over the whole picture.
            // It catches a slider that does nothing before the face analysis is asked.
            EXPECT_GT(test::changedOutside(face.picture, ends[end], {}), 1000);
            // The face is found anew in the result instead of being computed from the warp, so the
            // check depends on what the picture shows. The warp must also leave a face that can
            // still be recognised.
            const auto found = test::facesIn(ends[end]);
            ASSERT_EQ(found.size(), 1u);
            const test::FaceMeasures after = test::measure(*found[0]);
            // An eye width going from 100 to 105 gives 0.05, just enough for the eyes' size. At
            // the low end the same measure has to drop to 95 or less.
            const double change = (after.*c.measure - before.*c.measure) / (before.*c.unit);
            if (end) {
                EXPECT_GE(change, c.least);
            } else {
                EXPECT_LE(change, -c.least);
            }
        }
        writeBeforeAfter(c.name, face.picture, ends[0], ends[1]);
    }
}

// Every control of every pass, with its stored value's scaling.
struct Control {
    const char* name;
    Maker make;
    std::function<float(const GlimoraBlendBase&)> stored;
    // Neutral is what the pass stores for a slider at 0. For the nose's size, 0.6 becomes 0.6 ×
    // 0.1 + 1 = 1.06; for the eyes' size it becomes −0.15.
    float factor, neutral;  // stored = value × factor + neutral
};

template <class Pass>
Control control(const char* name, void (Pass::*set)(float), float (Pass::*get)() const, float factor, float neutral) {
    // The maker and the getter come from the same Pass, which is what makes the downcast in the
    // getter valid. A control's getter must therefore be given only passes from its own maker.
    return {name, slider(set),
            [get](const GlimoraBlendBase& pass) { return (static_cast<const Pass&>(pass).*get)(); }, factor, neutral};
}

const std::vector<Control>& controls() {
    // Some factors are negative, so moving the slider up lowers the stored number. The nose's size
    // and tip are stored as scales around 1, the others as offsets around 0. A new slider belongs
    // in this table to be covered by the tests that loop over it.
    static const std::vector<Control> all = {
        control("eyes size", &EyesBlend_Metal::setSliderValueSize, &EyesBlend_Metal::sliderValueSize, -0.25f, 0),
        control("eyes width", &EyesBlend_Metal::setSliderValueWidth, &EyesBlend_Metal::sliderValueWidth, -0.25f, 0),
        control("eyes height", &EyesBlend_Metal::setSliderValueHeight, &EyesBlend_Metal::sliderValueHeight, 0.25f, 0),
        control("eyes distance", &EyesBlend_Metal::setSliderValueDistance, &EyesBlend_Metal::sliderValueDistance,
                -0.25f, 0),
        control("nose size", &NoseBlend_Metal::setSliderValueSize, &NoseBlend_Metal::sliderValueSize, 0.1f, 1),
        control("nose width", &NoseBlend_Metal::setSliderValueWidth, &NoseBlend_Metal::sliderValueWidth, -0.4f, 0),
        control("nose lift", &NoseBlend_Metal::setSliderValueLift, &NoseBlend_Metal::sliderValueLift, 0.4f, 0),
        control("nose tip", &NoseBlend_Metal::setSliderValueTip, &NoseBlend_Metal::sliderValueTip, 0.1f, 1),
        control("lips size", &LipBlend_Metal::setSliderValueSize, &LipBlend_Metal::sliderValueSize, -0.25f, 0),
        control("lips width", &LipBlend_Metal::setSliderValueWidth, &LipBlend_Metal::sliderValueWidth, 0.25f, 0),
        control("lips height", &LipBlend_Metal::setSliderValueHeight, &LipBlend_Metal::sliderValueHeight, 0.25f, 0),
        control("face smile", &FaceBlend_Metal::setSliderValueSmile, &FaceBlend_Metal::sliderValueSmile, 0.25f, 0),
        control("face width", &FaceBlend_Metal::setSliderValueWidth, &FaceBlend_Metal::sliderValueWidth, -0.25f, 0),
        control("face jaw", &FaceBlend_Metal::setSliderValueJaw, &FaceBlend_Metal::sliderValueJaw, -0.25f, 0),
    };
    return all;
}

TEST(FaceTuningPassesTest, SettersStoreTheScaledValueThatGettersReturnAndDrawingKeepsIt) {
    const auto& face = portrait();
    for (const Control& c : controls()) {
        SCOPED_TRACE(c.name);
        const auto made = c.make(test::sizeOf(face.picture), 0);
        EXPECT_FLOAT_EQ(c.stored(*made), c.neutral);
        const auto pass = c.make(test::sizeOf(face.picture), 0.6f);
        EXPECT_FLOAT_EQ(c.stored(*pass), 0.6f * c.factor + c.neutral);
        // Drawn twice, so that a draw which scaled or clamped the stored value in place would show
        // up as a drift.
        test::drawn(*pass, face.texture, face.landmarks);
        test::drawn(*pass, face.texture, face.landmarks);
        EXPECT_FLOAT_EQ(c.stored(*pass), 0.6f * c.factor + c.neutral);
    }
    auto nose = MetalShader::make<NoseBlend_Metal>(core::Size2D{8, 8});
    // The setter stores 2 × 0.1 + 1 = 1.2 without holding it at the slider's end. The limit takes
    // effect at drawing, as the test with values out of reach shows.
    nose->setSliderValueSize(2);
    EXPECT_FLOAT_EQ(nose->sliderValueSize(), 1.2f);
}

// New passes, and passes whose slider went back to 0, draw the picture as it is, byte for byte.
TEST(FaceTuningPassesTest, AtSliderZeroThePictureIsDrawnUnchanged) {
    const auto& face = portrait();
    for (const Control& c : controls()) {
        SCOPED_TRACE(c.name);
        const auto pass = c.make(test::sizeOf(face.picture), 1);
        // At 1 something has to change, or else the exact match at 0 would prove nothing about the
        // slider.
        EXPECT_GT(test::changedOutside(face.picture, test::drawn(*pass, face.texture, face.landmarks), {}), 0);
        const auto back = c.make(test::sizeOf(face.picture), 0);
        EXPECT_EQ(test::changedOutside(face.picture, test::drawn(*back, face.texture, face.landmarks), {}), 0);
    }
}

TEST(FaceTuningPassesTest, LengthsAreMeasuredBetweenTheirPointsWhenLandmarksArrive) {
    // Point i at (i / 100, i / 300): every length is a known multiple of one step.
    std::vector<float> landmarks;
    // 70 points are more than a pass keeps, which lets the test see that the copy ends after 65.
    // The two axes have different steps, so a length taken along one axis alone would not match.
    for (int i = 0; i < 70; ++i) landmarks.insert(landmarks.end(), {i / 100.0f, i / 300.0f});
    const std::vector<float> given = landmarks;
    // One step is about 0.01054 long, and a length is that times the difference of the indices:
    // points 55 and 60 are 5 steps apart, about 0.0527.
    auto length = [](int a, int b) { return std::hypot((a - b) / 100.0f, (a - b) / 300.0f); };
    const core::Size2D size{16, 16};

    auto nose = MetalShader::make<NoseBlend_Metal>(size);
    auto lips = MetalShader::make<LipBlend_Metal>(size);
    auto face = MetalShader::make<FaceBlend_Metal>(size);
    auto eyes = MetalShader::make<EyesBlend_Metal>(size);
    // Before any landmarks arrive the lengths are 0, and only updateLandmarks fills them in.
    EXPECT_EQ(nose->noseLen, 0);
    EXPECT_EQ(lips->leftMouthLen + lips->rightMouthLen + face->leftMouthLen + face->rightMouthLen, 0);
    for (GlimoraBlendBase* pass : std::initializer_list<GlimoraBlendBase*>{nose.get(), lips.get(), face.get(), eyes.get()}) {
        EXPECT_EQ(pass->landmarkPoint, decltype(pass->landmarkPoint){});
        // The passes get the same array one after the other, so one that wrote into it would also
        // upset the comparison for the next.
        pass->updateLandmarks(landmarks);
        // Exactly the first 65 points are copied; the canvas's array stays as it was.
        EXPECT_TRUE(std::equal(pass->landmarkPoint.begin(), pass->landmarkPoint.end(), given.begin()));
        EXPECT_EQ(landmarks, given);
    }
    // The pairs of points are part of each pass's contract. The lips and the face shape use the
    // same names for different pairs: the left mouth length spans 11 steps in one and 9 in the
    // other.
    EXPECT_FLOAT_EQ(nose->noseLen, length(55, 60));
    EXPECT_FLOAT_EQ(lips->leftMouthLen, length(42, 53));
    EXPECT_FLOAT_EQ(lips->rightMouthLen, length(48, 57));
    EXPECT_FLOAT_EQ(face->leftMouthLen, length(33, 42));
    EXPECT_FLOAT_EQ(face->rightMouthLen, length(29, 48));
    // The offsets are 0.3 and 0.4, so the distance is 0.5.
    EXPECT_FLOAT_EQ(GlimoraBlendBase::distance({0.1, 0.2}, {0.4, 0.6}), 0.5f);
}

// ---- Bad input -----------------------------------------------------------------------------------

TEST(FaceTuningPassesTest, WithoutAUsableFaceEveryPassDrawsThePictureUnchanged) {
    const auto& face = portrait();
    auto shifted = [&](float dx) {
        std::vector<float> moved = face.landmarks;
        // Coordinates alternate x and y, so a step of 2 from index 0 moves the x values only.
        for (std::size_t i = 0; i < moved.size(); i += 2) moved[i] += dx;
        return moved;
    };
    std::vector<float> withNaN = face.landmarks;
    // This spoils only the y of point 30; a single bad number has to disable the whole warp.
    withNaN[2 * 30 + 1] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> huge = face.landmarks;
    // Values of this size are still finite floats, but their squares overflow, so a check for
    // finite input alone would let infinities arise later in the lengths.
    for (float& v : huge) v *= 1e30f;
    struct Case {
        const char* name;
        std::optional<std::vector<float>> landmarks;  // none: the pass never hears of a face
    };
    // The short case holds 64 numbers, which is 32 points where a pass copies 65. A shift of 1.6
    // puts the face wholly outside, since the picture is 1 wide in these coordinates.
    const Case cases[] = {
        {"no landmarks given", std::nullopt},
        {"130 zeros", std::vector<float>(130, 0)},
        {"too few to hold a face", std::vector<float>(face.landmarks.begin(), face.landmarks.begin() + 64)},
        {"a coordinate that is not a number", withNaN},
        {"every point beyond the right edge", shifted(1.6f)},
        {"points far beyond the picture", huge},
    };
    for (const Case& c : cases) {
        for (const Control& control : controls()) {
            SCOPED_TRACE(std::string(c.name) + ", " + control.name);
            // The slider stands at its end, so a warp that ran in spite of the bad landmarks would
            // be visible.
            const auto pass = control.make(test::sizeOf(face.picture), 1);
            // The drawing steps are written out here so that updateLandmarks can be left out for
            // the case without landmarks.
            pass->textureDrawer->drawWithTexture(face.texture, pass->currentTexture());
            if (c.landmarks) {
                // The cases are shared by all controls, so each pass works on its own copy.
                std::vector<float> landmarks = *c.landmarks;
                pass->updateLandmarks(landmarks);
            }
            pass->drawWithTexture(nullptr, nullptr);
            EXPECT_EQ(test::changedOutside(face.picture, test::bitmapOf(pass->blenedTexture()), {}), 0);
        }
    }
}

TEST(FaceTuningPassesTest, AFaceHalfOffThePictureIsWarpedWhereItLies) {
    const auto& face = portrait();
    // The face moved right until its middle sits on the right edge.
    const cv::Rect box = test::grownBox(*face.face, 0);
    // The distance from the face's middle to the right edge, as a fraction of the width: a middle
    // at 384 of 768 gives 0.5. Only the landmarks move and the picture stays, so the warp acts on
    // whatever lies at the edge.
    const float dx = float(face.picture.width() - (box.x + box.width / 2)) / face.picture.width();
    std::vector<float> moved = face.landmarks;
    for (std::size_t i = 0; i < moved.size(); i += 2) moved[i] += dx;
    // The permitted zone moves by the same amount in pixels, 0.5 × 768 = 384 in that example, and
    // may reach past the picture's edge.
    const cv::Rect zone = test::grownBox(*face.face, 0.3) + cv::Point(int(dx * face.picture.width()), 0);
    for (const Control& c : controls()) {
        SCOPED_TRACE(c.name);
        const img::Bitmap out = test::drawn(*c.make(test::sizeOf(face.picture), 1), face.texture, moved);
        EXPECT_EQ(test::changedOutside(face.picture, out, zone), 0);
    }
}

// Slider values beyond the slider's reach are held at its end; values that are not finite
// change nothing.
TEST(FaceTuningPassesTest, SliderValuesOutOfReachAreHeldAtTheEndsAndNonFiniteOnesAreNeutral) {
    const auto& face = portrait();
    for (const Control& c : controls()) {
        SCOPED_TRACE(c.name);
        auto drawnAt = [&](float value) {
            return test::drawn(*c.make(test::sizeOf(face.picture), value), face.texture, face.landmarks);
        };
        const img::Bitmap atEnd = drawnAt(1);
        // 7 must draw exactly what 1 draws, so the limit has to be applied to every control,
        // including those stored with a negative factor or around 1.
        EXPECT_EQ(test::changedOutside(atEnd, drawnAt(7), {}), 0);
        // Infinity is not held at the end like 7 but counts as neutral, the same as NaN.
        for (float broken : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
            EXPECT_EQ(test::changedOutside(face.picture, drawnAt(broken), {}), 0);
    }
}

// ---- No folding ----------------------------------------------------------------------------------

// With every control at −1, 0 or 1 in every combination, the map from a pixel to the point it
// reads keeps a positive Jacobian over the whole face: nothing tears or folds over.
TEST(FaceTuningPassesTest, NoCombinationOfSliderEndsFoldsThePicture) {
    const auto& face = portrait();
    const int w = face.picture.width(), h = face.picture.height();
    // The landmarks are turned into pixel positions, as the warps below work in pixels. The result
    // is empty when the points are unusable, hence the check before it is dereferenced.
    const auto points = shaders::facePointsInPixels(face.landmarks.data(), w, h);
    ASSERT_TRUE(points);
    const cv::Rect zone = test::grownBox(*face.face, 0.3) & cv::Rect(0, 0, w, h);
    // Takes the smallest Jacobian over the zone, so one bad spot is enough to fail a combination.
    // The name tells which sliders caused it.
    auto check = [&](const shaders::RegionWarp& warp, const std::string& name) {
        double worst = 1e9;
        // Samples lie half a pixel to either side, so each difference spans exactly one pixel and
        // reads directly as a slope.
        const float e = 0.5f;
        for (int y = zone.y; y < zone.br().y; y += 3)
            for (int x = zone.x; x < zone.br().x; x += 3) {
                const gpu::float2 l = warp.displacement(x - e, y), r = warp.displacement(x + e, y);
                const gpu::float2 u = warp.displacement(x, y - e), d = warp.displacement(x, y + e);
                // A pixel reads from its own position plus the displacement, which puts the 1 on
                // the diagonal. For b both the difference and the divisor are negated, so it is
                // still the slope of x going down the picture.
                const double a = 1 + (r.x - l.x) / (2 * e), b = (u.x - d.x) / (-2 * e);
                const double c = (r.y - l.y) / (2 * e), dd = 1 + (d.y - u.y) / (2 * e);
                // Without a warp the determinant is 1. With 0.5 and 0.8 on the diagonal and 0.2
                // twice beside it, it is 0.40 − 0.04 = 0.36; at 0 or below, the picture would
                // collapse or turn over there.
                worst = std::min(worst, a * dd - b * c);
            }
        // The bound lies above 0 to leave some room, because only every third pixel in each
        // direction is sampled.
        EXPECT_GT(worst, 0.05) << name;
    };
    const float ends[] = {-1, 0, 1};
    auto named = [](std::initializer_list<float> values) {
        std::string s;
        for (float v : values) s += std::to_string(int(v)) + " ";
        return s;
    };
    // Three nested loops give 27 combinations for the lips and the face shape; the fourth loop
    // makes 81 for the eyes and the nose.
    for (float a : ends)
        for (float b : ends)
            for (float c : ends) {
                // The warps are called directly, so the sliders' scaling is repeated by hand and
                // has to agree with the factors in controls(): here −1/4, 1/4 and 1/4. The values
                // pass through sanitised first.
                check(shaders::lipWarp(*points, shaders::sanitised(shaders::LipTuning{-a / 4, b / 4, c / 4}), w, h),
                      "lips " + named({a, b, c}));
                // The smile has no negative side, so −1 is raised to 0 and gives the same warp as
                // 0.
                check(shaders::faceShapeWarp(*points,
                                             shaders::sanitised(shaders::FaceShapeTuning{std::max(a, 0.f) / 4, -b / 4, -c / 4}),
                                             w, h),
                      "face " + named({a, b, c}));
                for (float d : ends) {
                    check(shaders::eyesWarp(*points, shaders::sanitised(shaders::EyesTuning{-a / 4, -b / 4, c / 4, -d / 4}), w, h),
                          "eyes " + named({a, b, c, d}));
                    // Size and tip are scales, so slider values of −1, 0 and 1 become 0.9, 1 and
                    // 1.1, while width and lift run from −0.4 to 0.4 with opposite signs.
                    check(shaders::noseWarp(*points,
                                            shaders::sanitised(shaders::NoseTuning{a / 10 + 1, -0.4f * b, 0.4f * c, d / 10 + 1}),
                                            w, h),
                          "nose " + named({a, b, c, d}));
                }
            }
}

}  // namespace
}  // namespace pellix
