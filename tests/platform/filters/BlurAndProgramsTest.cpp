// The Gaussian blur against OpenCV's, the dissolve, and programs with uniforms.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/filters/DissolveBlendFilter.hpp"
#include "platform/filters/GaussianBlur.hpp"
#include "platform/filters/GaussianBlurFilter.hpp"
#include "platform/filters/ProgramFilter.hpp"
#include "tests/platform/filters/FilterTestSupport.hpp"
#include "tests/support/ScopedWorkerCount.hpp"

namespace pellix::filters {
namespace {

using test::pixel;
using test::solid;

// Checks gaussianBlur against OpenCV's Gaussian on the portrait, then in place, on tiny and empty
// pictures, on grey masks and under different worker counts. The filter tests build a small graph:
// addTarget links each source to the filter, processImage sends its picture in, and
// imageFromCurrentFramebuffer reads what came out. The links have to stand before the sources are
// processed, and their order decides which input number a source becomes.
TEST(GaussianBlur, MatchesOpenCVsGaussianOnThePortrait) {
    const img::Bitmap& portrait = pellix::test::portraitBitmap();
    struct Case {
        double sigma;
        int maxDifference;
        double meanDifference;
    };
    // Wide blurs work on a reduced picture: within two levels of the Gaussian.
    const Case cases[] = {{0.8, 1, 0.1}, {2, 1, 0.1}, {5, 1, 0.1}, {8, 2, 0.3}, {15, 2, 0.3}, {40, 2, 0.3}, {70, 2, 0.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sigma);
        img::Bitmap ours(portrait.width(), portrait.height());
        gaussianBlur(portrait, ours, c.sigma);
        cv::Mat reference;
        // A size of (0, 0) lets OpenCV derive the kernel from sigma, and BORDER_REPLICATE repeats
        // the edge pixels outwards. OpenCV's default border mirrors the picture instead and would
        // give other values near the edges.
        cv::GaussianBlur(portrait.mat(), reference, cv::Size(0, 0), c.sigma, c.sigma, cv::BORDER_REPLICATE);
        EXPECT_LE(test::maxDifference(ours, img::Bitmap(reference)), c.maxDifference);
        // The maximum catches a single bad pixel; the mean catches a small shift spread over the
        // whole picture, which a limit of one or two levels would let through.
        EXPECT_LE(test::meanDifference(ours, img::Bitmap(reference)), c.meanDifference);
    }
}

TEST(GaussianBlur, BlursInPlaceAndKeepsAFlatPictureFlat) {
    // cv::Mat takes rows before columns, while pixel takes x before y: 37 rows of 53 columns end
    // at pixel (52, 36).
    img::Bitmap flat(cv::Mat(37, 53, CV_8UC4, cv::Scalar(17, 99, 201, 255)));
    // An average of equal values is that value again, so a change here means weights that do not
    // add up to one or a border that brings in other colours. At sigma 70 the blur reaches past
    // every side of the picture.
    for (double sigma : {0.0, 1.5, 9.0, 70.0}) {
        gaussianBlur(flat, flat, sigma);
        EXPECT_EQ(pixel(flat, 0, 0), (cv::Vec4b{17, 99, 201, 255})) << sigma;
        EXPECT_EQ(pixel(flat, 52, 36), (cv::Vec4b{17, 99, 201, 255})) << sigma;
    }
}

TEST(GaussianBlur, OnePixelWideAndEmptyPicturesBlurWithoutReadingBeyondThem) {
    for (double sigma : {1.5, 70.0}) {
        // One column of 40 rows has no neighbour to the left or right, and sigma 70 reaches well
        // beyond its height too.
        img::Bitmap column(cv::Mat(40, 1, CV_8UC4, cv::Scalar(17, 99, 201, 255)));
        gaussianBlur(column, column, sigma);
        EXPECT_EQ(pixel(column, 0, 39), (cv::Vec4b{17, 99, 201, 255})) << sigma;
        img::Bitmap none;
        // A picture without pixels has to come back empty, without a failure on its zero width and
        // height.
        gaussianBlur(none, none, sigma);
        EXPECT_TRUE(none.mat().empty());
    }
}

// A grey mask blurs as one channel to exactly what each channel of the grey, opaque picture
// gives, the Gaussian's own sizes and the reduced ones alike, in place or not.
TEST(GaussianBlur, AGreyMaskBlursAsEachChannelOfItsOpaquePicture) {
    // Odd sides do not halve evenly, so the reduced sizes have to cope with a remainder.
    cv::Mat grey(301, 457, CV_8UC1, cv::Scalar(0));
    // The upper bound of RNG::UNIFORM is exclusive for whole numbers, so 256 gives bytes from 0 to
    // 255. The fixed seed makes the same noise on every run.
    cv::RNG(3).fill(grey(cv::Rect(40, 30, 200, 180)), cv::RNG::UNIFORM, 0, 256);
    cv::circle(grey, {380, 250}, 60, cv::Scalar(255), cv::FILLED);
    grey.row(0).setTo(200);  // an edge that is not black
    for (double sigma : {0.0, 0.8, 2.5, 4.4, 6.0, 6.5, 13.0, 20.0}) {
        SCOPED_TRACE(sigma);
        cv::Mat bgra;
        // GRAY2BGRA copies the grey into blue, green and red and sets alpha to 255, so channel 0
        // of the blurred picture can stand as the reference for the mask.
        cv::cvtColor(grey, bgra, cv::COLOR_GRAY2BGRA);
        img::Bitmap picture(bgra);
        gaussianBlur(picture, picture, sigma);
        cv::Mat channels[4];
        cv::split(picture.mat(), channels);

        cv::Mat blurred;
        gaussianBlurGrey(grey, blurred, sigma);
        // The clone keeps grey untouched for the next sigma, as the in-place call writes over its
        // input.
        cv::Mat inPlace = grey.clone();
        gaussianBlurGrey(inPlace, inPlace, sigma);
        // NORM_INF is the largest absolute difference, so 0 asks for equality in every byte.
        EXPECT_EQ(cv::norm(blurred, channels[0], cv::NORM_INF), 0);
        EXPECT_EQ(cv::norm(inPlace, channels[0], cv::NORM_INF), 0);
        EXPECT_EQ(cv::countNonZero(channels[3] != 255), 0) << "the opaque picture stays opaque";
    }
}

// The blur of a skin mask and of a photo, exact and reduced, is the same with one worker as with
// several: the edited photo does not depend on the machine's cores.
TEST(GaussianBlur, GivesTheSameBytesWithOneWorkerAsWithSeveral) {
    cv::Mat grey(512, 384, CV_8UC1, cv::Scalar(0));
    cv::ellipse(grey, {190, 260}, {130, 170}, 0, 0, 360, cv::Scalar(255), cv::FILLED);
    cv::RNG(5).fill(grey(cv::Rect(100, 150, 180, 200)), cv::RNG::UNIFORM, 150, 256);
    const img::Bitmap& portrait = pellix::test::portraitBitmap();
    for (double sigma : {2.5, 6.0, 16.0}) {
        SCOPED_TRACE(sigma);
        const int workerCounts[] = {1, 2, 8};
        std::vector<cv::Mat> masks, photos;
        for (const int workers : workerCounts) {
            pellix::test::ScopedWorkerCount scoped(workers);
            // The empty matrix is added first so that the blur can write straight into the
            // vector's own element.
            masks.emplace_back();
            gaussianBlurGrey(grey, masks.back(), sigma);
            img::Bitmap photo(portrait.width(), portrait.height());
            gaussianBlur(portrait, photo, sigma);
            photos.push_back(photo.mat());
        }
        for (std::size_t i = 1; i < masks.size(); ++i) {
            EXPECT_EQ(cv::countNonZero(masks[i] != masks.front()), 0) << "mask, " << workerCounts[i] << " workers against one";
            // countNonZero takes one channel only; reshape(1) views each four-channel pixel as
            // four values in a row, so a difference in any channel counts. Index 0 is the run with
            // one worker, which the others are held against.
            EXPECT_EQ(cv::countNonZero(photos[i].reshape(1) != photos.front().reshape(1)), 0)
                << "photo, " << workerCounts[i] << " workers against one";
        }
    }
}

TEST(GaussianBlurFilter, APreviewIsBlurredByTheRadiusScaledToIt) {
    GaussianBlurFilter filter;
    // NaN leaves the radius at 2, the value of a filter that nothing has set yet, while 500 is a
    // number and is cut to the upper limit of 200.
    filter.setBlurRadiusInPixels(std::nan(""));
    EXPECT_EQ(filter.blurRadiusInPixels(), 2);
    filter.setBlurRadiusInPixels(500);
    EXPECT_EQ(filter.blurRadiusInPixels(), 200);

    auto blur = std::make_shared<GaussianBlurFilter>();
    blur->setBlurRadiusInPixels(20);
    const auto result = test::through(blur, pellix::test::portraitImage());
    test::writeResult(result, "filters_blur_20.png");
    cv::Mat reference;
    // The radius acts as the Gaussian's sigma: a radius of 20 is held against sigma 20 in both
    // directions.
    cv::GaussianBlur(pellix::test::portraitBitmap().mat(), reference, cv::Size(0, 0), 20, 20, cv::BORDER_REPLICATE);
    EXPECT_LE(test::meanDifference(*result->pixels(), img::Bitmap(reference)), 0.3);
}

TEST(DissolveBlendFilter, MixesItsTwoInputs) {
    struct Case {
        float mix;
        int expected;
    };
    // The result is 40 + (240 − 40) × mix: a mix of 0.25 gives 90 and 0.5 gives 140.
    for (const Case c : {Case{0, 40}, Case{1, 240}, Case{0.25f, 90}, Case{0.5f, 140}}) {
        auto dissolve = std::make_shared<DissolveBlendFilter>();
        dissolve->setMix(c.mix);
        auto a = PictureSource::make(solid(4, 4, {40, 40, 40, 255}));
        auto b = PictureSource::make(solid(2, 2, {240, 240, 240, 255}));  // stretched to input 0
        a->addTarget(dissolve);
        b->addTarget(dissolve);
        a->processImage();
        b->processImage();
        const auto result = dissolve->imageFromCurrentFramebuffer();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->size(), (core::Size2D{4, 4}));
        // Pixel (3, 3) lies outside the 2 × 2 second picture, so it has the mixed colour only if
        // that picture was stretched.
        EXPECT_NEAR(pixel(*result->pixels(), 3, 3)[1], c.expected, 1) << c.mix;
    }
}

TEST(ProgramFilter, RunsItsProgramWithUniformsSetByTheInputSizeCallback) {
    // Three inputs: keeps input 0 left of a line at "edge" × width, input 1 right of it, and
    // takes blue from input 2 scaled by "gain".
    auto program = std::make_shared<ProgramFilter>(3, [](const ProgramRow& row) {
        // With edge 0.5 and a width of 8 the line falls at x = 4: columns 0 to 3 take input 0, the
        // others input 1.
        const int edge = static_cast<int>(row.uniforms->floatValue("edge") * row.width);
        const float gain = row.uniforms->floatValue("gain", 1);
        for (int x = 0; x < row.width; ++x) {
            const std::uint8_t* from = (x < edge ? row.inputs[0] : row.inputs[1]) + 4 * x;
            std::uint8_t* out = row.output + 4 * x;
            // The limit comes before the cast because converting a float above 255 to a byte is
            // undefined.
            out[0] = static_cast<std::uint8_t>(std::min(255.0f, row.inputs[2][4 * x] * gain));
            out[1] = from[1];
            out[2] = from[2];
            out[3] = 255;
        }
    });
    std::vector<core::Size2D> sizesSeen;
    // The size of input 0 arrives before the program runs, so an "edge" set here is in place when
    // the rows are made.
    program->setInputSizeCallback([&](ProgramFilter& f, core::Size2D size, int index) {
        sizesSeen.push_back(size);
        if (index == 0) f.setFloat("edge", 0.5f);
    });
    program->setFloat("gain", 2);
    program->setPoint("centre", {0.3, 0.4});
    program->setSize("aspect", {4, 3});
    program->setFloatVec3("tint", {0.1f, 0.2f, 0.3f});
    EXPECT_EQ(program->uniforms().point("centre").y, 0.4);
    EXPECT_EQ(program->uniforms().size("aspect").width, 4);
    EXPECT_EQ(program->uniforms().vec3("tint")[2], 0.3f);
    EXPECT_EQ(program->uniforms().floatValue("centre", -1), -1) << "a uniform of another kind reads the fallback";

    auto a = PictureSource::make(solid(8, 2, {0, 10, 20, 255}));
    auto b = PictureSource::make(solid(8, 2, {0, 200, 210, 255}));
    auto c = PictureSource::make(solid(8, 2, {60, 0, 0, 255}));
    a->addTarget(program);
    b->addTarget(program);
    c->addTarget(program);
    a->processImage();
    b->processImage();
    c->processImage();
    const auto result = program->imageFromCurrentFramebuffer();
    ASSERT_NE(result, nullptr);
    // Blue is 60 × 2 = 120 from input 2 in both pixels; green and red come from input 0 at x = 1
    // and from input 1 at x = 6.
    EXPECT_EQ(pixel(*result->pixels(), 1, 1), (cv::Vec4b{120, 10, 20, 255}));
    EXPECT_EQ(pixel(*result->pixels(), 6, 0), (cv::Vec4b{120, 200, 210, 255}));
    // One call for each of the three inputs.
    EXPECT_EQ(sizesSeen.size(), 3u);
}

}  // namespace
}  // namespace pellix::filters
