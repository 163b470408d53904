/*
 * Runs the three models on a portrait, on painted pictures and on degenerate ones, and checks
 * their outputs against the contract and against what was painted. A picture and its face hints go
 * into predict; the resulting array is checked directly, or brought back to the picture's size by
 * hairMask and classMask and compared with a painted region. The file chosen through
 * SkinHairNetwork outlasts the call that sets it, so tests that choose one reset it with nullopt
 * before they assert anything about the result.
 */
#include "platform/ml/Model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <opencv2/imgproc.hpp>
#include <fstream>
#include <set>

#include "platform/core/Console.hpp"
#include "platform/ml/SkinHairNetwork.hpp"
#include "tests/support/TestSupport.hpp"

#include "tests/platform/ml/PortraitFixture.hpp"

namespace pellix::ml::test {
namespace {

// Tells whether the labels form a subset of the allowed ones; an allowed label that does not occur
// is no failure.
bool labelsWithin(const OutputArray& out, const std::set<std::int32_t>& allowed) {
    const auto labels = out.elements<std::int32_t>();
    return std::all_of(labels.begin(), labels.end(), [&](std::int32_t v) { return allowed.count(v) > 0; });
}

// Plane 0 is 1 − p and plane 1 is p, every p within 0…1.
bool complementaryPlanes(const OutputArray& out) {
    const auto v = out.elements<float>();
    const std::size_t plane = v.size() / 2;
    // The condition is negated as a whole so that a NaN, which fails each comparison, is rejected
    // too.
    for (std::size_t i = 0; i < plane; ++i)
        if (!(v[plane + i] >= 0 && v[plane + i] <= 1 && std::abs(v[i] + v[plane + i] - 1) < 1e-6f)) return false;
    return true;
}

TEST(ModelTest, OutputsFollowTheContractTable) {
    const auto parsingClasses = [](const OutputArray& o) {
        // The labels left out here, such as 6 to 9, 15 and 16, must not occur in the output.
        return labelsWithin(o, {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 17});
    };
    const auto personClasses = [](const OutputArray& o) { return labelsWithin(o, {0, 15}); };
    struct Case {
        const OutputArray& out;
        std::vector<std::int64_t> shape;
        ElementType type;
        std::function<bool(const OutputArray&)> valuesHold;
    };
    const Case cases[] = {
        {lipCropParsing(), {1, 512, 512}, ElementType::int32, parsingClasses},
        {portraitHairMatte(), {1, 2, 512, 512}, ElementType::float32, complementaryPlanes},
        {portraitPerson(), {513, 513}, ElementType::int32, personClasses},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.out.shape(), c.shape);
        EXPECT_EQ(c.out.type(), c.type);
        EXPECT_TRUE(c.valuesHold(c.out)) << "shape " << c.shape.size() << "-D";
    }
}

TEST(ModelTest, UnknownNamesAreRefused) {
    // Near misses: a name is matched with its case, and neither a path nor a file extension is
    // accepted.
    for (const char* name : {"", "faceparsing", "../faceParsing", "DeepLabV3.onnx"}) {
        const auto model = Model::named(name);
        ASSERT_FALSE(model) << name;
        EXPECT_NE(model.error().find("unknown model"), std::string::npos);
    }
}

// Grey ground with a dark figure in the middle: without faces the person map starts from the
// centre, so the figure is the person.
img::Bitmap figureOnGround() {
    // 150 rows by 200 columns; the ellipse spans x 60 to 140 and y 25 to 145, so it covers the
    // centre and leaves the corners grey.
    cv::Mat bgr(150, 200, CV_8UC3, cv::Scalar(200, 200, 200));
    cv::ellipse(bgr, {100, 85}, {40, 60}, 0, 0, 360, cv::Scalar(40, 90, 200), cv::FILLED);
    return img::Bitmap::fromStraight(bgr);
}

TEST(ModelTest, WithoutFacesTheOutputsAreSensible) {
    const img::Bitmap picture = figureOnGround();

    const auto parsing = builtIn("faceParsing")->predict(picture);
    ASSERT_TRUE(parsing) << parsing.error();
    EXPECT_TRUE(labelsWithin(*parsing, {0})) << "no face, no face parts";

    const auto matte = builtIn("hair_segmentation_mobilenet_512x512")->predict(picture);
    ASSERT_TRUE(matte) << matte.error();
    // Skips the first plane, the complement, and leaves the hair plane.
    const auto hair = matte->elements<float>().subspan(512 * 512);
    EXPECT_EQ(*std::max_element(hair.begin(), hair.end()), 0.0f) << "no face, no hair";

    // The network sees no person in a painted figure; the classical backend starts from the centre.
    SkinHairNetwork::chooseFile(pellix::test::outputPath("none.onnx"));
    const auto person = builtIn("DeepLabV3")->predict(picture);
    // Reset before the assertion, because a failing ASSERT_TRUE would return with the missing file
    // still chosen.
    SkinHairNetwork::chooseFile(std::nullopt);
    ASSERT_TRUE(person) << person.error();
    // The Mat wraps the output's memory without copying it, so person must outlive map; the
    // const_cast is there only because the constructor takes a non-const pointer, and map is only
    // read.
    const cv::Mat map(513, 513, CV_32S, const_cast<std::int32_t*>(person->elements<std::int32_t>().data()));
    // Grid point 256 of 513 lies near x 100, y 75 of the picture, inside the ellipse; grid point
    // 10 lies near x 4, y 3, on the ground.
    EXPECT_EQ(map.at<std::int32_t>(256, 256), 15) << "the figure";
    EXPECT_EQ(map.at<std::int32_t>(10, 10), 0) << "the ground";
}

TEST(ModelTest, BadPicturesGiveAnErrorOrEmptyClasses) {
    const FaceHint portraitFace = FacePicture::portrait().face;
    FaceHint broken = portraitFace, farAway = portraitFace;
    // One coordinate that is not a number is enough for the whole picture to be refused.
    broken.landmarks68[30].x = std::numeric_limits<double>::quiet_NaN();
    // These points are far off but finite, so the picture must still get an answer.
    for (auto& p : farAway.landmarks68) p.x += 900000;
    struct Case {
        const char* what;
        img::Bitmap picture;
        std::vector<FaceHint> faces;
        bool refused;
    };
    // Only pictures without pixels and face points that are not finite are refused. The names give
    // width before height, while cv::Mat takes rows first: "1 x 300" is Mat(300, 1).
    const Case cases[] = {
        {"empty", img::Bitmap(), {}, true},
        {"empty with a face", img::Bitmap(0, 10), {portraitFace}, true},
        {"face points not finite", figureOnGround(), {broken}, true},
        {"1 x 1", img::Bitmap::fromStraight(cv::Mat(1, 1, CV_8UC3, cv::Scalar(90, 120, 200))), {portraitFace}, false},
        {"1 x 300",
         img::Bitmap::fromStraight(cv::Mat(300, 1, CV_8UC3, cv::Scalar(90, 120, 200))),
         {portraitFace},
         false},
        {"300 x 1",
         img::Bitmap::fromStraight(cv::Mat(1, 300, CV_8UC3, cv::Scalar(90, 120, 200))),
         {portraitFace},
         false},
        {"fully transparent", img::Bitmap(64, 64), {portraitFace}, false},
        {"face far outside a tiny picture",
         img::Bitmap::fromStraight(cv::Mat(1, 1, CV_8UC3, cv::Scalar(90, 120, 200))),
         {farAway},
         false},
    };
    for (const char* name : {"faceParsing", "hair_segmentation_mobilenet_512x512", "DeepLabV3"}) {
        const auto model = builtIn(name);
        for (const Case& c : cases) {
            const auto out = model->predict(c.picture, c.faces);
            // An assertion rather than an expectation, since the lines below read either the error
            // or the output according to c.refused.
            ASSERT_EQ(!out, c.refused) << name << ", " << c.what << ": " << out.error();
            if (c.refused) {
                EXPECT_FALSE(out.error().empty());
                continue;
            }
            EXPECT_EQ(out->shape(), model->contract().outputShape) << name << ", " << c.what;
            if (model->contract().meaning == OutputMeaning::faceParts) {
                EXPECT_TRUE(labelsWithin(*out, {0, 1, 14})) << c.what << ": no small parts on a featureless picture";
            }
        }
    }
}

// A beard is facial hair: the hair matte must catch it (the beard pass relies on it), while the
// parsing hair class leaves it to the matte.
TEST(ModelTest, APaintedBeardIsInTheHairMatteButNotInTheHairClass) {
    const FacePicture& portrait = FacePicture::portrait();
    // Cloned because copies of a cv::Mat share their pixels: painting the beard straight on would
    // alter the portrait that other tests use.
    FacePicture bearded{img::Bitmap(portrait.picture.mat().clone()), portrait.face};
    // The outline follows the jaw from point 3 to point 13 and returns beneath the nose from 35 to
    // 31.
    cv::Mat beard =
        landmarkPolygon(portrait.face, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 35, 34, 33, 32, 31}, portrait.size());
    cv::Mat mouth = landmarkPolygon(portrait.face, kOuterMouth, portrait.size());
    // Widens the mouth by two pixels each way, so that the strands painted next keep clear of the
    // edge of the lips.
    cv::dilate(mouth, mouth, cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5}));
    beard &= ~mouth;
    cv::Mat strands(portrait.size(), CV_8UC4);
    // Noise around a dark brown, in BGR order. The alpha channel has deviation 0, so the strands
    // stay fully opaque.
    cv::randn(strands, cv::Scalar(35, 50, 75, 255), cv::Scalar(30, 30, 30, 0));
    strands.copyTo(bearded.picture.mat(), beard);

    const cv::Rect box = midHairBox(portrait.face, portrait.size());
    const FacePicture crop = bearded.cropped(box);
    // Cut with the same box as the picture, so that beard and masks share the crop's coordinates.
    const cv::Mat beardHere = beard(box);
    const auto matte = builtIn("hair_segmentation_mobilenet_512x512")->predict(crop.picture, {crop.face});
    ASSERT_TRUE(matte) << matte.error();
    const cv::Mat hair = hairMask(*matte, 512, crop.size());
    const auto parsing = builtIn("faceParsing")->predict(crop.picture, {crop.face});
    ASSERT_TRUE(parsing) << parsing.error();
    const cv::Mat hairClass = classMask(*parsing, 512, 17, crop.size());
    writeOverlay("ml_painted_beard.png", crop.picture,
                 {{hair, cv::Scalar(0, 255, 0)}, {hairClass, cv::Scalar(255, 0, 0)}});

    // The matte may miss up to a fifth of the beard, as its edges are not expected to match the
    // polygon exactly; the hair class may touch less than a twentieth.
    EXPECT_GE(shareCovered(hair, beardHere), 0.8);
    EXPECT_LT(shareCovered(hairClass, beardHere), 0.05);
}

// Regions are taken out of a crop through soft masks (the beard before the hair pass): where the
// mask was white, a trace of opacity is left, and what was taken out must not come back as hair.
TEST(ModelTest, ARegionTakenOutThroughASoftMaskIsNeverHair) {
    const FacePicture& portrait = FacePicture::portrait();
    const cv::Rect box = midHairBox(portrait.face, portrait.size());
    FacePicture crop = portrait.cropped(box);
    // Drawn from the crop's own face points, so the mask already has the crop's coordinates. The
    // mouth is not cut out here: the whole polygon is taken out.
    cv::Mat beard = landmarkPolygon(crop.face, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 35, 34, 33, 32, 31}, crop.size());
    cv::Mat strands(crop.size(), CV_8UC4);
    cv::randn(strands, cv::Scalar(35, 50, 75, 255), cv::Scalar(30, 30, 30, 0));
    strands.copyTo(crop.picture.mat(), beard);
    // What a mask of grey level 250 leaves: each channel scaled by 1 − 250/255, opacity included.
    cv::Mat takenOut;
    // The factor is 1 − 250/255 = 5/255, so an opacity of 255 becomes 5 and a channel of 75
    // becomes 1. The pixels are nearly but not fully transparent, and a check for opacity 0 alone
    // would let them through.
    crop.picture.mat().convertTo(takenOut, CV_8UC4, 5.0 / 255);
    takenOut.copyTo(crop.picture.mat(), beard);

    const auto matte = builtIn("hair_segmentation_mobilenet_512x512")->predict(crop.picture, {crop.face});
    ASSERT_TRUE(matte) << matte.error();
    const cv::Mat hair = hairMask(*matte, 512, crop.size());
    // No tolerance here: a single hair pixel inside the region fails the test.
    EXPECT_EQ(cv::countNonZero(hair & beard), 0);
}

TEST(ModelTest, WithoutTheSkinAndHairNetworkTheModelsFindHairByColourAndSaySo) {
    // Each file is tried (and its problem said) once per process: these names are new each time.
    static int run = 0;
    // The counter is static so that repeating the test within one process still yields names not
    // tried before.
    const std::string unique = std::to_string(++run);
    // The stream that fills this file lives in a block of its own, which closes it and puts the
    // text on disk before the network is looked for.
    const auto garbage = pellix::test::outputPath("garbage-network-" + unique + ".onnx");
    { std::ofstream(garbage, std::ios::binary) << "not a network"; }
    // One path has no file and the other holds no network; both must lead to the colour backend,
    // each with its own problem named on the console.
    for (const auto& [file, problem] :
         {std::pair{pellix::test::outputPath("missing") / ("none-" + unique + ".onnx"), "not found"},
          {garbage, "unreadable"}}) {
        // Starts before the file is chosen, so that it catches the message whether choosing the
        // file or making the model prints it.
        core::ConsoleCapture console;
        SkinHairNetwork::chooseFile(file);
        const auto hair = Model::named("hair_segmentation_mobilenet_512x512");
        // The model already made keeps its colour backend after this reset, as the checks below
        // show.
        SkinHairNetwork::chooseFile(std::nullopt);
        ASSERT_TRUE(hair) << hair.error();
        EXPECT_FALSE((*hair)->runsSkinHairNetwork()) << problem;
        EXPECT_TRUE(console.contains("hair is found by colour instead")) << problem;
        EXPECT_TRUE(console.contains(problem));
        const FacePicture& portrait = FacePicture::portrait();
        EXPECT_TRUE((*hair)->predict(portrait.picture, {portrait.face})) << "the colour backend answers";
    }
    // With the choice reset, newly made models must run the network again, which also shows that
    // the failed files left nothing behind.
    const auto shipped = Model::named("faceParsing");
    ASSERT_TRUE(shipped) << shipped.error();
    EXPECT_TRUE((*shipped)->runsSkinHairNetwork()) << "the network ships in resources/models";
    EXPECT_TRUE(Model::named("DeepLabV3").value()->runsSkinHairNetwork()) << "it finds people too";
}

}  // namespace
}  // namespace pellix::ml::test
