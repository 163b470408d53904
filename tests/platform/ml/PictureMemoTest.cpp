#include "platform/ml/PictureMemo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "platform/ml/HairEvidence.hpp"
#include "platform/ml/HeadHairMatte.hpp"
#include "tests/platform/ml/PortraitFixture.hpp"

namespace pellix::ml::test {
namespace {

bool sameElements(const OutputArray& a, const OutputArray& b) {
    if (a.type() != b.type() || a.byteCount() != b.byteCount()) return false;
    const auto* x = static_cast<const std::uint8_t*>(a.data());
    return std::equal(x, x + a.byteCount(), static_cast<const std::uint8_t*>(b.data()));
}

// As the face layer runs them over one crop: the parsing, then the hair model on the same picture,
// which finds the parsing's head-hair estimate in the memo.
TEST(PictureMemoTest, RunsSharingAMemoGiveTheOutputsOfRunsWithout) {
    const FacePicture& portrait = FacePicture::portrait();
    PictureMemo memo;
    ASSERT_TRUE(builtIn("faceParsing")->predict(portrait.picture, {portrait.face}, &memo));
    const auto hair = builtIn("hair_segmentation_mobilenet_512x512");
    const auto shared = hair->predict(portrait.picture, {portrait.face}, &memo);
    ASSERT_TRUE(shared) << shared.error();
    EXPECT_TRUE(sameElements(*shared, portraitHairMatte()));
}

// A frame unlike the remembered ones is estimated afresh, and a remembered one is found again.
TEST(PictureMemoTest, OnlyTheSameFrameIsReused) {
    const FacePicture& portrait = FacePicture::portrait();
    const auto input = ModelInput::from(portrait.picture, {portrait.face}).value();
    const WorkingFrame frame = WorkingFrame::fit(input, kColourHairFrameSide);
    WorkingFrame changed = frame;
    changed.colour = frame.colour.clone();
    // Dark hair turned skin-coloured where the hair seeds lie.
    const auto scene = FaceScene::of(frame);
    ASSERT_TRUE(scene);
    const cv::Rect band = cv::boundingRect(scene->face.hairSeedBand());
    changed.colour(band & cv::Rect(cv::Point(), frame.colour.size())).setTo(cv::Scalar(150, 170, 220));
    const auto changedScene = FaceScene::of(changed);
    ASSERT_TRUE(changedScene);

    const cv::Mat first = headHairMatte(*scene).value(), second = headHairMatte(*changedScene).value();
    ASSERT_GT(cv::norm(first, second, cv::NORM_INF), 0) << "the frames must differ in hair for the test to mean anything";
    PictureMemo memo;
    for (const auto& [s, fresh] : {std::pair{&*scene, first}, {&*changedScene, second}, {&*scene, first}}) {
        const auto remembered = headHairMatte(*s, &memo);
        ASSERT_TRUE(remembered) << remembered.error();
        EXPECT_EQ(cv::norm(*remembered, fresh, cv::NORM_INF), 0);
    }
}

}  // namespace
}  // namespace pellix::ml::test
