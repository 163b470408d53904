// The eyelash pass along both upper eyelids of the real portrait.
#include <gtest/gtest.h>

#include "content/EyelashModel.hpp"
#include "effects/EyelashBlend_Metal.hpp"
#include "face/FaceDetector.hpp"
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

// On real photos the lashes go from the inner corner to the outer corner the eye shows (marked by
// looking at the photos, a fifth of the eye's width or so past the eye's outer corner point), and
// at the photo's size they are one line along the lid: the lash picture, many times the strip's
// size, sampled without filtering shows as scattered dots.
TEST_F(EyelashBlendTest, OnRealPhotosLashesRunCornerToCornerAsOneLineAlongTheLid) {
    struct Photo {
        const char* name;
        img::ImagePtr picture;
        std::shared_ptr<FaceData> face;
        cv::Point2d outerCorners[2];  // of the image-left eye, then the image-right one
    };
    const auto closeup = *img::Image::load(test::dataPath("faces/closeup-hair.jpg"));
    std::shared_ptr<FaceData> closeupFace;
    FaceDetector::detectFaceFrom(*closeup, [&](const std::vector<FaceLandMarkPtr>& faces) {
        if (faces.size() == 1) closeupFace = std::make_shared<FaceData>(faces[0]);
    });
    ASSERT_TRUE(closeupFace);
    const Photo photos[] = {{"closeup-hair", closeup, closeupFace, {{147, 375}, {421, 406}}},
                            {"portrait", test::portraitImage(), face, {{192, 100}, {258, 102}}}};
    const auto model = lash(contentPicture("makeup/eye/Volume/image_5.png"), 90, 480);
    ASSERT_TRUE(model->eyelashImage);
    for (const Photo& photo : photos) {
        SCOPED_TRACE(photo.name);
        const auto pass = MetalShader::make<EyelashBlend_Metal>(photo.picture->size(), photo.face);
        auto& resources = RenderingResources::shared();
        pass->textureDrawer->drawWithTexture(resources.getTextureFrom(photo.picture), pass->currentTexture());
        pass->applyEyelash(model);
        const cv::Mat drawn = result(*pass);
        cv::Mat before, after;
        cv::cvtColor(photo.picture->uprightBitmap().mat(), before, cv::COLOR_BGRA2GRAY);
        cv::cvtColor(drawn, after, cv::COLOR_BGRA2GRAY);
        const cv::Mat darkened = before - after >= 8;

        const auto& p = photo.face->landmark->landmarkPoint();
        const double middle = (p[12].x + p[16].x) / 2;
        cv::Mat shown = drawn.clone();
        for (int eye = 0; eye < 2; ++eye) {
            SCOPED_TRACE(eye == 0 ? "image-left eye" : "image-right eye");
            const core::Point2D inner = p[eye == 0 ? 12 : 16], outerPoint = p[eye == 0 ? 8 : 20];
            const double width = std::hypot(outerPoint.x - inner.x, outerPoint.y - inner.y);
            const cv::Point2d along((outerPoint.x - inner.x) / width, (outerPoint.y - inner.y) / width);
            const cv::Rect half = eye == 0 ? cv::Rect(0, 0, int(middle), drawn.rows)
                                           : cv::Rect(int(middle), 0, drawn.cols - int(middle), drawn.rows);
            std::vector<cv::Point> pixels;
            cv::findNonZero(darkened(half), pixels);
            ASSERT_FALSE(pixels.empty());
            double reach = 0;
            for (cv::Point q : pixels) {
                q += half.tl();
                reach = std::max(reach, (q.x - inner.x) * along.x + (q.y - inner.y) * along.y);
            }
            const cv::Point2d corner = photo.outerCorners[eye];
            const double cornerReach = (corner.x - inner.x) * along.x + (corner.y - inner.y) * along.y;
            // Sampled without filtering, the lash picture's strokes land on some pixels at full
            // strength and miss their neighbours, so the darkening jumps from pixel to pixel: more
            // than half of it departs from its own blur over a pixel. Drawn at the strip's size
            // it is a line, smooth along the lid.
            cv::Mat darkening = cv::Mat::zeros(drawn.size(), CV_32F), blurred;
            cv::subtract(before(half), after(half), darkening(half), cv::noArray(), CV_32F);
            darkening = cv::max(darkening, 0);
            cv::GaussianBlur(darkening, blurred, {0, 0}, 1.0);
            const double jumps = cv::sum(cv::abs(darkening - blurred))[0] / cv::sum(darkening)[0];
            std::printf("%s eye %d: %.0f px wide, lashes reach %.2f of it, the corner lies at %.2f; jumps %.2f\n",
                        photo.name, eye, width, reach / width, cornerReach / width, jumps);
            EXPECT_NEAR(reach / width, cornerReach / width, 0.08) << "the lashes end at the eye's outer corner";
            EXPECT_LE(jumps, 0.47) << "the lashes show as scattered dots";
            shown.at<cv::Vec4b>(cv::Point(corner)) = {0, 255, 255, 255};
        }
        const double margin = (p[12].x - p[8].x) / 2;
        const cv::Rect eyes = cv::Rect(cv::Point(cvRound(photo.outerCorners[0].x - margin), cvRound(std::min(p[10].y, p[18].y) - margin)),
                                       cv::Point(cvRound(photo.outerCorners[1].x + margin), cvRound(std::max(p[14].y, p[22].y) + margin / 2))) &
                              cv::Rect(0, 0, drawn.cols, drawn.rows);
        // The eyes with their lashes (the marked corners in yellow) over the eyes as they were.
        cv::Mat zoomed, original;
        cv::resize(shown(eyes), zoomed, {}, 900.0 / eyes.width, 900.0 / eyes.width, cv::INTER_NEAREST);
        cv::resize(photo.picture->uprightBitmap().mat()(eyes), original, zoomed.size(), 0, 0, cv::INTER_NEAREST);
        cv::vconcat(zoomed, original, zoomed);
        write(std::string("eyelash_real_") + photo.name + ".png", zoomed);
    }
}

}  // namespace
}  // namespace pellix
