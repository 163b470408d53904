// The person model with the shipped network: people where skin, clothes or hair are likely, joined
// to the faces; small faces seen up close; and the skin probability of a whole picture, with and
// without the network.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/ml/Model.hpp"
#include "platform/ml/WholePicturePlanes.hpp"
#include "tests/platform/ml/PortraitFixture.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::ml::test {
namespace {

cv::Mat personOf(const OutputArray& labels, cv::Size picture) { return classMask(labels, 513, personClass, picture); }

// The portrait shrunk and set in a wide grey ground, as one small face among a group's: its face
// points moved along.
FacePicture smallPortrait(double scale, cv::Point at, cv::Size ground) {
    const FacePicture& portrait = FacePicture::portrait();
    cv::Mat small;
    cv::resize(portrait.picture.mat(), small, {}, scale, scale, cv::INTER_AREA);
    cv::Mat picture(ground, CV_8UC4, cv::Scalar(170, 170, 170, 255));
    small.copyTo(picture(cv::Rect(at, small.size())));
    FaceHint face = portrait.face;
    for (auto& p : face.landmarks68) p = {p.x * scale + at.x, p.y * scale + at.y};
    return {img::Bitmap(picture), face};
}

TEST(PersonSegmentation, ThePortraitsPersonIsFoundAndItsCornersAreNot) {
    const FacePicture& portrait = FacePicture::portrait();
    const auto model = Model::named("DeepLabV3").value();
    ASSERT_TRUE(model->runsSkinHairNetwork());
    for (bool withFace : {true, false}) {
        SCOPED_TRACE(withFace);
        const auto labels = model->predict(portrait.picture, withFace ? std::vector{portrait.face} : std::vector<FaceHint>{});
        ASSERT_TRUE(labels) << labels.error();
        EXPECT_EQ(labels->shape(), (std::vector<std::int64_t>{513, 513}));
        const cv::Mat person = personOf(*labels, portrait.size());
        EXPECT_GE(shareCovered(person, landmarkPolygon(portrait.face, kFace, portrait.size())), 0.99);
        for (const cv::Rect corner : {cv::Rect(0, 0, 40, 40), cv::Rect(472, 0, 40, 40)}) {
            cv::Mat region = cv::Mat::zeros(portrait.size(), CV_8U);
            region(corner).setTo(255);
            EXPECT_LT(shareCovered(person, region), 0.02);
        }
        if (withFace) writeOverlay("ml_portrait_person_network.png", portrait.picture, {{person, {60, 200, 60}}});
    }
}

TEST(PersonSegmentation, ASmallFaceIsSeenUpClose) {
    // A face about 25 pixels wide on the network's input: missed in the whole picture, found up close.
    const FacePicture group = smallPortrait(0.25, {900, 500}, {2000, 900});
    const auto labels = Model::named("DeepLabV3").value()->predict(group.picture, {group.face});
    ASSERT_TRUE(labels) << labels.error();
    const cv::Mat person = personOf(*labels, group.size());
    EXPECT_GE(shareCovered(person, landmarkPolygon(group.face, kFace, group.size())), 0.99);
    cv::Mat hair = cv::Mat::zeros(group.size(), CV_8U);
    hair(cv::Rect(900 + 48, 500 + 8, 24, 8)).setTo(255);  // the portrait's hair, 200…290 × 30…60
    EXPECT_GE(shareCovered(person, hair), 0.8) << "her hair";
    cv::Mat ground = cv::Mat::zeros(group.size(), CV_8U);
    ground(cv::Rect(0, 0, 600, 900)).setTo(255);
    EXPECT_LT(shareCovered(person, ground), 0.01);
}

TEST(PersonSegmentation, SkinProbabilityComesFromTheNetworkOrTheCheeksColour) {
    const FacePicture& portrait = FacePicture::portrait();
    const cv::Mat cheek = landmarkPolygon(portrait.face, {2, 3, 4, 48, 31, 40}, portrait.size());
    cv::Mat corner = cv::Mat::zeros(portrait.size(), CV_8U);
    corner(cv::Rect(0, 0, 40, 40)).setTo(255);
    for (bool network : {true, false}) {
        SCOPED_TRACE(network);
        SkinHairNetwork::chooseFile(network ? std::nullopt : std::optional(pellix::test::outputPath("none.onnx")));
        PictureMemo memo;
        const auto skin = skinProbability(portrait.picture, {portrait.face}, &memo);
        const auto noFaces = skinProbability(portrait.picture, {}, &memo);
        SkinHairNetwork::chooseFile(std::nullopt);
        ASSERT_TRUE(skin) << skin.error();
        ASSERT_EQ(skin->cols, kWholePictureSide);
        cv::Mat onPicture;
        cv::resize(*skin >= 0.5f, onPicture, portrait.size(), 0, 0, cv::INTER_NEAREST);
        EXPECT_GE(shareCovered(onPicture, cheek), network ? 0.95 : 0.85);
        EXPECT_LE(shareCovered(onPicture, corner), 0.02);
        ASSERT_TRUE(noFaces);
        EXPECT_EQ(noFaces->empty(), !network) << "without the network, no faces leave no colour to go by";
    }
}

}  // namespace
}  // namespace pellix::ml::test
