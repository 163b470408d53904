// The slider's way to the current pass, and the passes that belong to one face, as the editor
// drives them.
#include <functional>
#include <opencv2/imgproc.hpp>

#include "tests/canvas/CanvasTestSupport.hpp"
#include "tests/canvas/FacePhotos.hpp"

using namespace pellix;
using test::CanvasOnScreen;

namespace {

// Heal and smoothing paint at the strength of their stroke: the slider never reaches them, nor
// does an intensity reach heal. The colour brush shows that the way is open for other passes.
TEST(CanvasSlider, HealAndSmoothingIgnoreTheSliderAndHealIgnoresAnIntensity) {
    struct Case {
        const char* name;
        std::function<void(test::TestCanvas&)> activate;
        std::function<void(test::TestCanvas&)> send;
        bool reaches;
    };
    const auto slider = [](test::TestCanvas& c) { c.setSliderValue(0.9); };
    const auto intensity = [](test::TestCanvas& c) { c.setIntensity(0.9); };
    const auto heal = [](test::TestCanvas& c) { c.activateHeal(); };
    const auto smooth = [](test::TestCanvas& c) { c.activateSmooth(SmoothVeriation::smooth); };
    const auto smoother = [](test::TestCanvas& c) { c.activateSmooth(SmoothVeriation::smoother); };
    const auto tint = [](test::TestCanvas& c) { c.activateTint(); };
    const Case cases[] = {
        {"slider, heal", heal, slider, false},
        {"slider, smooth", smooth, slider, false},
        {"slider, smoother", smoother, slider, false},
        {"intensity, heal", heal, intensity, false},
        {"intensity, smooth", smooth, intensity, true},
        {"slider, colour brush", tint, slider, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasOnScreen s(test::portraitImage());
        s.canvas->setZoomScale(1);
        c.activate(*s.canvas);
        core::RunLoop::runUntilIdle();
        const float before = s.canvas->brushShader()->getBrushDrawnTextureIntensity();
        ASSERT_NE(before, 0.9f);
        const auto shown = s.screen();
        c.send(*s.canvas);
        core::RunLoop::runUntilIdle();
        if (c.reaches) {
            EXPECT_FLOAT_EQ(s.canvas->brushShader()->getBrushDrawnTextureIntensity(), 0.9f);
        } else {
            EXPECT_FLOAT_EQ(s.canvas->brushShader()->getBrushDrawnTextureIntensity(), before);
            EXPECT_EQ(s.screen(), shown);
        }
    }
}

// A teeth mask of a box over a face's inner mouth, grown a little, on the face's record.
cv::Mat giveTeethMask(FaceData& face, cv::Size size) {
    const auto& points = face.landmark->landmarks68();
    std::vector<cv::Point> mouth;
    for (int i = 60; i < 68; ++i) mouth.emplace_back(cvRound(points[i].x), cvRound(points[i].y));
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC4);
    cv::rectangle(mask, cv::boundingRect(mouth), cv::Scalar(255, 255, 255, 255), cv::FILLED);
    cv::dilate(mask, mask, cv::Mat(), {-1, -1}, 2);
    face.mask_teeth = FaceMask::fromPixels(mask);
    cv::Mat grey;
    cv::cvtColor(mask, grey, cv::COLOR_BGRA2GRAY);
    return grey;
}

// Whitening is made for one face: after another face is chosen, or the faces are reset, the tool
// whitens the face then edited through that face's teeth mask.
TEST(CanvasFacePasses, TeethWhiteningFollowsTheFaceChosenOrReset) {
    const auto photo = test::facePhoto("2008_001009.jpg");
    ASSERT_NE(photo, nullptr);
    test::analyseWithMasks(photo);
    auto& manager = MaskManager::shared();
    ASSERT_EQ(manager.faceCount(), 2);
    const int w = int(photo->size().width), h = int(photo->size().height);
    const cv::Mat teeth[2] = {giveTeethMask(*manager.faceData(0), {w, h}), giveTeethMask(*manager.faceData(1), {w, h})};
    CanvasOnScreen s(photo);
    const auto original = s.screen();
    const auto whiten = [&](int face) {
        s.canvas->activateTeethWhitening(Tune::createTune(1.0f, 0, 1));
        core::RunLoop::runUntilIdle();
        const cv::Mat moved = test::changedBetween(s.screen(), original, w, h);
        EXPECT_GT(cv::countNonZero(moved & teeth[face]), 10) << "face " << face << " whitened";
        EXPECT_EQ(cv::countNonZero(moved & ~(teeth[0] | teeth[1])), 0) << "nothing but teeth whitened";
    };
    whiten(0);
    s.canvas->selectFace(1, false);
    whiten(1);
    EXPECT_TRUE(s.canvas->resetFaceState());
    whiten(0);
}

}  // namespace
