#include "platform/ml/PictureMemo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <atomic>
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

// The network's planes are made once per picture and window: again for the same pixels, a copy
// of them or the whole picture with regions taken out; afresh for other pixels, another window,
// and pixels written in place since (the memo keeps the caller's pixels, not a copy).
TEST(PictureMemoTest, NetworkPlanesAreMadeAgainOnlyForOtherPixels) {
    enum class Then { same, copy, regionTakenOut, otherOutside, otherWindow, otherPixels, writtenInPlace };
    struct Case {
        const char* what;
        Then then;
        bool runsAgain;
    };
    const Case cases[] = {
        {"the same pixels", Then::same, false},
        {"a copy of them", Then::copy, false},
        {"a region taken out", Then::regionTakenOut, false},
        {"a taller picture, other pixels only outside the window", Then::otherOutside, false},
        {"another window", Then::otherWindow, true},
        {"other pixels", Then::otherPixels, true},
        {"the same pixels written in place", Then::writtenInPlace, true},
    };
    const cv::Rect whole(0, 0, 64, 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat picture(whole.size(), CV_8UC4);
        cv::randu(picture, 0, 255);
        picture.reshape(1, picture.rows * picture.cols).col(3).setTo(255);
        int runs = 0;
        const auto run = [&]() -> core::Result<SkinHairPlanes> {
            ++runs;
            return SkinHairPlanes{cv::Mat(1, 1, CV_32F, cv::Scalar(runs)), cv::Mat(), cv::Mat()};
        };
        PictureMemo memo;
        ASSERT_TRUE(memo.networkPlanes(picture, whole, run));
        cv::Mat next = picture;
        cv::Rect window = whole;
        switch (c.then) {
            case Then::same: break;
            case Then::copy: next = picture.clone(); break;
            case Then::regionTakenOut:
                next = picture.clone();
                next(cv::Rect(10, 10, 20, 20)).setTo(0);
                break;
            case Then::otherOutside:
                cv::vconcat(picture, cv::Mat(2, picture.cols, CV_8UC4, cv::Scalar(1, 2, 3, 255)), next);
                break;
            case Then::otherWindow: window = {8, 8, 32, 32}; break;
            case Then::otherPixels:
                next = picture.clone();
                next.at<cv::Vec4b>(5, 5)[0] ^= 1;
                break;
            case Then::writtenInPlace: picture.at<cv::Vec4b>(5, 5)[0] ^= 1; break;
        }
        const auto planes = memo.networkPlanes(next, window, run);
        ASSERT_TRUE(planes);
        EXPECT_EQ(runs, c.runsAgain ? 2 : 1);
        EXPECT_EQ(planes->skin.at<float>(0, 0), float(runs)) << "the planes of the latest run";
    }
}

// A caller asking for the planes of pixels whose run is under way waits for that run.
TEST(PictureMemoTest, ACallerWaitsForTheRunUnderWayOfTheSamePixels) {
    const cv::Mat picture(24, 32, CV_8UC4, cv::Scalar(90, 120, 200, 255));
    const cv::Rect whole(cv::Point(), picture.size());
    std::atomic<int> runs = 0;
    std::promise<void> started, release;
    PictureMemo memo;
    auto first = std::async(std::launch::async, [&] {
        return memo.networkPlanes(picture, whole, [&]() -> core::Result<SkinHairPlanes> {
            ++runs;
            started.set_value();
            release.get_future().wait();
            return SkinHairPlanes{cv::Mat(1, 1, CV_32F, cv::Scalar(7)), cv::Mat(), cv::Mat()};
        });
    });
    started.get_future().wait();
    auto second = std::async(std::launch::async, [&] {
        return memo.networkPlanes(picture.clone(), whole, [&]() -> core::Result<SkinHairPlanes> {
            ++runs;
            return SkinHairPlanes{cv::Mat(1, 1, CV_32F, cv::Scalar(8)), cv::Mat(), cv::Mat()};
        });
    });
    release.set_value();
    const auto a = first.get(), b = second.get();
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(b->skin.at<float>(0, 0), 7);
}

// Pixels in memory the matrix does not own (as a texture's are lent) may be freed once the run is
// over: the memo must not read them afterwards (the address sanitizer build catches a read).
TEST(PictureMemoTest, LentPixelsAreNotReadAfterTheirRun) {
    const cv::Size size(32, 24);
    auto lent = std::make_unique<std::uint8_t[]>(std::size_t(size.area()) * 4);
    std::fill_n(lent.get(), size.area() * 4, std::uint8_t(255));
    int runs = 0;
    const auto run = [&]() -> core::Result<SkinHairPlanes> {
        ++runs;
        return SkinHairPlanes{};
    };
    PictureMemo memo;
    ASSERT_TRUE(memo.networkPlanes(cv::Mat(size, CV_8UC4, lent.get()), {cv::Point(), size}, run));
    lent.reset();
    const cv::Mat same(size, CV_8UC4, cv::Scalar::all(255));
    ASSERT_TRUE(memo.networkPlanes(same, {cv::Point(), size}, run));
    EXPECT_EQ(runs, 1) << "the same pixels, remembered as they were";
}

}  // namespace
}  // namespace pellix::ml::test
