// The lip colour pass on the real portrait through its face's lip masks, and its thumbnails.
#include <gtest/gtest.h>

#include "content/LipRecolorModel.hpp"
#include "effects/LipRecolorBlend_Metal.hpp"
#include "effects/MakeupThumbnails.hpp"
#include "platform/core/Console.hpp"
#include "tests/effects/MakeupPassFixture.hpp"

namespace pellix {
namespace {

using Json = cloud::DatabaseValue;

class LipRecolorBlendTest : public test::MakeupPassFixture {
protected:

    LipRecolorModelPtr colourLook(const char* upper, const char* upperMid, const char* lower, const char* lowerMid) {
        return LipRecolorModel::create(
            Json{{"id", 1}, {"imageCount", 0}, {"color_up", upper}, {"color_up_mid", upperMid}, {"color_low", lower},
                 {"color_low_mid", lowerMid}},
            "Bold", 1, 0, *locations);
    }
    LipRecolorModelPtr pictureLook(int id, img::ImagePtr upper, img::ImagePtr lower) {
        auto model = LipRecolorModel::create(Json{{"id", id}, {"imageCount", lower ? 2 : 1}}, "Glossy", 2, 0, *locations);
        model->setUpperLipImage(std::move(upper));
        model->setLowerLipImage(std::move(lower));
        return model;
    }
    static img::ImagePtr solidPicture(cv::Scalar bgra) { return img::Image::make(img::Bitmap(cv::Mat(64, 128, CV_8UC4, bgra))); }

    std::shared_ptr<LipRecolorBlend_Metal> pass = MetalShader::make<LipRecolorBlend_Metal>(photoSize(), face);
};

TEST_F(LipRecolorBlendTest, AColourLookPaintsEachLipWithItsOwnColoursAndNothingElse) {
    givePhoto(*pass);
    // Upper lip blue, lower lip green: each lip must take its own pair.
    pass->applyLipModel(colourLook("2040E0", "3050F0", "20B040", "30C050"));
    const cv::Mat out = result(*pass);
    write("lip_colour_look.png", out);

    const cv::Mat upper = covered(pictureOf(face->mask_lip_up)), lower = covered(pictureOf(face->mask_lip_lower));
    const cv::Mat moved = changed(out, photo());
    EXPECT_EQ(cv::countNonZero(moved & ~(upper | lower)), 0) << "a pixel outside both lip masks changed";
    EXPECT_GT(cv::countNonZero(moved & upper), 0.8 * cv::countNonZero(upper));
    EXPECT_GT(cv::countNonZero(moved & lower), 0.8 * cv::countNonZero(lower));

    const cv::Scalar upperBefore = meanColour(photo(), upper), upperAfter = meanColour(out, upper & ~lower);
    const cv::Scalar lowerBefore = meanColour(photo(), lower), lowerAfter = meanColour(out, lower & ~upper);
    EXPECT_GT(upperAfter[0] - upperAfter[2], upperBefore[0] - upperBefore[2] + 40) << "the upper lip is not bluer";
    EXPECT_GT(lowerAfter[1] - lowerAfter[2], lowerBefore[1] - lowerBefore[2] + 40) << "the lower lip is not greener";
}

// A matte red, the pigment's cover full: the lip's creases stay as much darker and its highlights
// as much lighter than the rest of the lip as they were, so the colour is not a flat fill.
TEST_F(LipRecolorBlendTest, TheColourKeepsTheLipsLightAndShade) {
    givePhoto(*pass);
    const auto matte = LipRecolorModel::create(
        Json{{"id", 3}, {"imageCount", 0}, {"color_up", "B01030"}, {"color_up_mid", "B01030"}, {"color_low", "B01030"},
             {"color_low_mid", "B01030"}},
        "Matte", 1, 0, *locations);
    pass->applyLipModel(matte);
    const cv::Mat out = result(*pass);
    write("lip_colour_matte.png", out);
    // The lips' inside, where the mask is nearly full.
    const auto full = [](const FaceMaskPtr& mask) { return mask->channel(2) >= 200; };
    const cv::Mat lips = full(face->mask_lip_up) | full(face->mask_lip_lower);
    ASSERT_GT(cv::countNonZero(lips), 150);
    // Light and shade as the spread of the lightness.
    const auto contrast = [&](const cv::Mat& picture) {
        cv::Mat grey;
        cv::cvtColor(picture, grey, cv::COLOR_BGRA2GRAY);
        cv::Scalar mean, spread;
        cv::meanStdDev(grey, mean, spread, lips);
        return spread[0];
    };
    const double before = contrast(photo()), after = contrast(out);
    EXPECT_GT(after, 0.85 * before) << "the lip's light and shade are flattened";
    EXPECT_LT(after, 1.2 * before);
    const cv::Scalar colour = meanColour(out, lips), was = meanColour(photo(), lips);
    EXPECT_GT(colour[2] - colour[1], was[2] - was[1] + 30) << "the lips are not redder";
}

TEST_F(LipRecolorBlendTest, APictureLookLaysItsOverlaysAndKeepsThemUntilAskedToReload) {
    givePhoto(*pass);
    const auto magenta = pictureLook(2, solidPicture({200, 40, 220, 255}), solidPicture({40, 40, 230, 255}));
    pass->applyLipModel(magenta);
    const cv::Mat first = result(*pass);
    write("lip_picture_look.png", first);
    const cv::Mat upper = covered(pictureOf(face->mask_lip_up)), lower = covered(pictureOf(face->mask_lip_lower));
    EXPECT_EQ(cv::countNonZero(changed(first, photo()) & ~(upper | lower)), 0);
    // The colours where each mask is at least half set.
    const cv::Mat upperCore = face->mask_lip_up->channel(2) >= 128, lowerCore = face->mask_lip_lower->channel(2) >= 128;
    const cv::Scalar upperAfter = meanColour(first, upperCore), lowerAfter = meanColour(first, lowerCore);
    const cv::Scalar upperBefore = meanColour(photo(), upperCore);
    EXPECT_GT(upperAfter[0] - upperAfter[1], upperBefore[0] - upperBefore[1] + 40)
        << "the upper overlay (magenta) did not reach the lip";
    EXPECT_LT(lowerAfter[0], upperAfter[0] - 40) << "the lower lip did not take its own (red) overlay";

    // Another look without reloading keeps the first look's overlays; with reloading it shows its own.
    const auto teal = pictureLook(3, solidPicture({180, 160, 20, 255}), nullptr);
    pass->applyLipModel(teal, false);
    EXPECT_EQ(cv::countNonZero(changed(result(*pass), first)), 0);
    pass->applyLipModel(teal, true);
    const cv::Mat reloaded = result(*pass);
    EXPECT_GT(meanColour(reloaded, lowerCore)[1], meanColour(first, lowerCore)[1] + 40)
        << "the single (teal) picture serves the lower lip too";

    // A look whose pictures are not downloaded draws nothing.
    core::ConsoleCapture console;
    pass->applyLipModel(pictureLook(4, nullptr, nullptr));
    EXPECT_EQ(cv::countNonZero(changed(result(*pass), photo())), 0);
    EXPECT_TRUE(console.contains("LipRecolorBlend_Metal:: the look's lip pictures are not downloaded"));
}

TEST_F(LipRecolorBlendTest, OpacityZeroAndRedrawAfterNewMasks) {
    givePhoto(*pass);
    const auto look = colourLook("C2186C", "C2186C", "C2186C", "C2186C");
    look->opacityTune->sliderValue = 0;
    look->opacityTune->convertValue();
    pass->applyLipModel(look);
    EXPECT_EQ(cv::countNonZero(changed(result(*pass), photo())), 0);

    // New (empty) masks from the mask editor: after the reset the quads follow them.
    look->createTunes();
    pass->lowerLipMaskTexture = RenderingResources::shared().getTextureOf(photoSize());
    pass->upperLipMaskTexture = RenderingResources::shared().getTextureOf(photoSize());
    pass->resetVertexData();
    pass->redraw();
    EXPECT_EQ(cv::countNonZero(changed(result(*pass), photo())), 0);
    EXPECT_EQ(pass->vertexDataForLowerLip(), (std::vector<float>{-1.2f, -1.2f, 1.2f, -1.2f, -1.2f, 1.2f, 1.2f, 1.2f}))
        << "a mask without a bright pixel gives the whole picture and its margins";
}

TEST_F(LipRecolorBlendTest, APassWithoutAFaceDrawsNothingButRendersThumbnails) {
    const auto faceless = MetalShader::make<LipRecolorBlend_Metal>(photoSize(), nullptr);
    givePhoto(*faceless);
    const auto look = colourLook("9E1F2E", "B02233", "A0202E", "C03040");
    faceless->applyLipModel(look);
    EXPECT_EQ(cv::countNonZero(changed(result(*faceless), photo())), 0);

    // Thumbnails of generated looks, colour and picture, side by side for a person to look at.
    std::vector<cv::Mat> row;
    const auto matte = colourLook("9E1F2E", "B02233", "A0202E", "C03040");
    const auto glossy = pictureLook(201, contentPicture("makeup/lip/Glossy/201/lip_up.png"),
                                    contentPicture("makeup/lip/Glossy/201/lip_down.png"));
    const auto shimmer = pictureLook(401, contentPicture("makeup/lip/Shimmer/401/lip_up.png"),
                                     contentPicture("makeup/lip/Shimmer/401/lip_down.png"));
    for (const auto& model : {matte, glossy, shimmer}) {
        const auto thumbnail = thumbImage(*model);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail, thumbImage(*model)) << "rendered once";
        row.push_back(thumbnail->uprightBitmap().mat());
    }
    EXPECT_GT(cv::countNonZero(changed(row[0], row[1])), 1000);
    cv::Mat sheet;
    cv::hconcat(row, sheet);
    write("lip_thumbnails.png", sheet);

    // Pictures not downloaded: a clear picture, not kept.
    const auto missing = pictureLook(5, nullptr, nullptr);
    const auto clear = thumbImage(*missing);
    EXPECT_EQ(clear->size(), (core::Size2D{512, 512}));
    EXPECT_FALSE(missing->_thumbImage);
}

}  // namespace
}  // namespace pellix
