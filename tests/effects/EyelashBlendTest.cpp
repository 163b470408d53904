// The eyelash pass along both upper eyelids of the real portrait.
#include <gtest/gtest.h>

#include "content/EyelashModel.hpp"
#include "effects/EyelashBlend_Metal.hpp"
#include "tests/effects/MakeupPassFixture.hpp"

namespace pellix {
namespace {

using Json = cloud::DatabaseValue;

class EyelashBlendTest : public test::MakeupPassFixture {
protected:
    EyelashModelPtr lash(img::ImagePtr picture, double apexHeight, double baseWidth) {
        auto model = EyelashModel::create(Json{{"id", 1}, {"apexHeight", apexHeight}, {"baseWidth", baseWidth}}, "Natural",
                                          1, 0, *locations);
        model->eyelashImage = std::move(picture);
        return model;
    }
};

TEST_F(EyelashBlendTest, LashesLieAlongBothUpperEyelidsAndTheSecondIsMirrored) {
    // A lash picture whose outer (left) half is red and inner half green, so each strip shows
    // which way it lies.
    cv::Mat halves(100, 240, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    halves(cv::Rect(0, 0, 120, 100)) = cv::Scalar(0, 0, 255, 255);
    halves(cv::Rect(120, 0, 120, 100)) = cv::Scalar(0, 255, 0, 255);
    // The apex a quarter of the picture's height: strips tall enough to tell the halves apart.
    const auto model = lash(img::Image::make(img::Bitmap(halves)), 25, 240);
    const auto pass = MetalShader::make<EyelashBlend_Metal>(photoSize(), face);
    givePhoto(*pass);
    pass->applyEyelash(model);
    const cv::Mat out = result(*pass);
    write("eyelash_halves.png", out);

    const auto& p = face->landmark->landmarkPoint();
    const cv::Mat moved = changed(out, photo());
    // Everything drawn lies on the two strips, which stand on the eyes' corners.
    const auto stripBox = [&](const std::vector<float>& v) {
        std::vector<cv::Point2f> corners;
        for (int i = 0; i < 6; ++i)
            corners.emplace_back((v[2 * i] + 1) * 0.5f * moved.cols, (1 - v[2 * i + 1]) * 0.5f * moved.rows);
        cv::Rect box = cv::boundingRect(corners);
        return cv::Rect(box.x - 1, box.y - 1, box.width + 2, box.height + 2);
    };
    cv::Mat strips = cv::Mat::zeros(moved.size(), CV_8U);
    strips(stripBox(pass->vertexDataRight) & cv::Rect(0, 0, moved.cols, moved.rows)) = 255;
    strips(stripBox(pass->vertexDataLeft) & cv::Rect(0, 0, moved.cols, moved.rows)) = 255;
    EXPECT_EQ(cv::countNonZero(moved & ~strips), 0);
    for (int corner : {8, 12, 16, 20}) EXPECT_TRUE(strips.at<unsigned char>(cvRound(p[corner].y) - 1, cvRound(p[corner].x))) << corner;
    // Each eye's red half lies towards its outer corner (8 on the first eye, 20 on the second),
    // its green half towards the inner corner: the second strip is the picture mirrored.
    const auto centreOf = [&](const cv::Mat& where) {
        const cv::Moments m = cv::moments(where, true);
        return m.m00 > 0 ? m.m10 / m.m00 : -1.0;
    };
    std::vector<cv::Mat> channels;
    cv::split(out, channels);
    const cv::Mat red = moved & (channels[2] > channels[1] + 80), green = moved & (channels[1] > channels[2] + 80);
    const double middle = (p[12].x + p[16].x) / 2;
    cv::Mat firstEye = cv::Mat::zeros(moved.size(), CV_8U), secondEye = firstEye.clone();
    firstEye(cv::Rect(0, 0, cvRound(middle), moved.rows)) = 255;
    secondEye = ~firstEye;
    ASSERT_GT(cv::countNonZero(red & firstEye), 10);
    ASSERT_GT(cv::countNonZero(red & secondEye), 10);
    EXPECT_LT(centreOf(red & firstEye), centreOf(green & firstEye));
    EXPECT_GT(centreOf(red & secondEye), centreOf(green & secondEye));
}

TEST_F(EyelashBlendTest, AGeneratedLashFollowsAMovedPointAndOpacityZeroLeavesThePicture) {
    const auto model = lash(contentPicture("makeup/eye/Volume/image_5.png"), 90, 480);
    ASSERT_TRUE(model->eyelashImage);
    const auto pass = MetalShader::make<EyelashBlend_Metal>(photoSize(), face);
    givePhoto(*pass);
    pass->applyEyelash(model);
    const cv::Mat drawn = result(*pass);
    write("eyelash_volume.png", drawn);
    {
        const auto& p = face->landmark->landmarkPoint();
        const cv::Rect eyes(cv::Point(cvRound(p[8].x) - 20, cvRound(p[10].y) - 30), cv::Point(cvRound(p[20].x) + 20, cvRound(p[14].y) + 10));
        cv::Mat zoomed;
        cv::resize(drawn(eyes), zoomed, {}, 6, 6, cv::INTER_CUBIC);
        write("eyelash_volume_eyes.png", zoomed);
    }
    EXPECT_GT(cv::countNonZero(changed(drawn, photo())), 50);

    // Dragging the first eye's apex handle up moves that strip and leaves the item as it was.
    const auto apex = face->landmark->pointAtIndex(10);
    const auto before = pass->vertexDataRight;
    face->landmark->setPoint(10, {apex.x, apex.y - 6});
    pass->redraw();
    face->landmark->setPoint(10, apex);
    EXPECT_NE(pass->vertexDataRight, before);
    EXPECT_EQ(pass->eyelashModel, model);
    EXPECT_GT(cv::countNonZero(changed(result(*pass), drawn)), 0);

    model->tune->sliderValue = 0;
    pass->redraw();
    EXPECT_EQ(cv::countNonZero(changed(result(*pass), photo())), 0);

    // No picture, or no face: the copied picture stays.
    model->eyelashImage = nullptr;
    pass->redraw();
    EXPECT_EQ(cv::countNonZero(changed(result(*pass), photo())), 0);
}

}  // namespace
}  // namespace pellix
