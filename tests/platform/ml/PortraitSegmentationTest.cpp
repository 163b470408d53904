/*
 * Runs the built-in face parsing, hair matte and person models on a real portrait and checks their
 * masks against the 68 landmarks of the face or against boxes placed by hand. A model's grid of
 * outputs is first brought to the picture's size as a mask, then judged by its overlap with a
 * polygon or by the share of a region it covers. Tests of the common outputs take them from the
 * fixture, which computes each once; those needing another crop, class list or altered picture run
 * the model themselves. Several write an overlay before judging the mask, so a failed check still
 * leaves a picture to look at.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/ml/ModelContract.hpp"
#include "tests/platform/ml/PortraitFixture.hpp"

namespace pellix::ml::test {
namespace {

constexpr int kParsingSide = 512;
// In blue, green, red order, so (0, 0, 255) is red and (255, 255, 0) is cyan.
const cv::Scalar kMagenta(255, 0, 255), kRed(0, 0, 255), kCyan(255, 255, 0), kGreen(0, 255, 0);

// Hair, known from looking at the photo: the crown above the forehead; and background beside it.
const cv::Rect kHairAboveForehead(185, 25, 80, 40);
// Both boxes are in pixels of the whole portrait, this one columns 320 to 379 and rows 20 to 79;
// on a crop they must be shifted by its corner.
const cv::Rect kBackgroundBesideHead(320, 20, 60, 60);

// The box must lie wholly inside `size`, or OpenCV throws when the view is taken.
cv::Mat regionMask(cv::Size size, const cv::Rect& box) {
    cv::Mat mask = cv::Mat::zeros(size, CV_8U);
    mask(box).setTo(255);
    return mask;
}

TEST(PortraitSegmentationTest, LipsLieOnTheirLandmarkPolygons) {
    const FacePicture& crop = lipCrop();
    writeOverlay("ml_portrait_lips.png", crop.picture,
                 {{classMask(lipCropParsing(), kParsingSide, parsing::upperLip, crop.size()), kMagenta},
                  {classMask(lipCropParsing(), kParsingSide, parsing::lowerLip, crop.size()), kRed}});

    // The lips are a few pixels thick here: compared on finer pixels, rounding does not decide.
    constexpr int kFiner = 8;
    // Both sides are enlarged by the same factor. At the crop's own size, a lip 4 pixels thick
    // found one row off would score 3 / 5 = 0.6 and miss the 0.7.
    const cv::Size fine = crop.size() * kFiner;
    EXPECT_GE(intersectionOverUnion(classMask(lipCropParsing(), kParsingSide, parsing::upperLip, fine),
                                    landmarkPolygon(crop.face, kUpperLip, crop.size(), kFiner)),
              0.7);
    EXPECT_GE(intersectionOverUnion(classMask(lipCropParsing(), kParsingSide, parsing::lowerLip, fine),
                                    landmarkPolygon(crop.face, kLowerLip, crop.size(), kFiner)),
              0.7);
}

TEST(PortraitSegmentationTest, TeethStayInsideTheMouth) {
    const FacePicture& crop = lipCrop();
    const cv::Mat teeth = classMask(lipCropParsing(), kParsingSide, parsing::mouthInterior, crop.size());
    writeOverlay("ml_portrait_teeth.png", crop.picture, {{teeth, kCyan}});

    cv::Mat mouth = landmarkPolygon(crop.face, kOuterMouth, crop.size());
    cv::dilate(mouth, mouth, cv::Mat());  // one pixel for the grid's rounding
    // Checked first, since an empty teeth mask would pass the next check without proving anything.
    ASSERT_GT(cv::countNonZero(teeth), 50) << "she smiles with her teeth showing";
    EXPECT_EQ(cv::countNonZero(teeth & ~mouth), 0);
}

TEST(PortraitSegmentationTest, HairCoversTheHairAndLeavesTheFaceAndBackground) {
    const FacePicture& portrait = FacePicture::portrait();
    const cv::Mat hair = hairMask(portraitHairMatte(), kParsingSide, portrait.size());
    writeOverlay("ml_portrait_hair_matte.png", portrait.picture, {{hair, kGreen}});

    // The share is of the region, not of the hair: the box has 80 x 40 = 3200 pixels, of which at
    // least 3040 must be hair.
    EXPECT_GE(shareCovered(hair, regionMask(portrait.size(), kHairAboveForehead)), 0.95);
    EXPECT_LT(shareCovered(hair, landmarkPolygon(portrait.face, kFace, portrait.size())), 0.05);
    EXPECT_LT(shareCovered(hair, regionMask(portrait.size(), kBackgroundBesideHead)), 0.05);
}

// A parsing made for some classes only gives each of them where the whole parsing does: the lips,
// left out when not read, still take their pixels from a class that is read (the skin).
TEST(PortraitSegmentationTest, AParsingForSomeClassesGivesThemAsTheWholeParsingDoes) {
    const FacePicture& portrait = FacePicture::portrait();
    const FacePicture crop = portrait.cropped(midHairBox(portrait.face, portrait.size()));
    const auto whole = builtIn("faceParsing")->predict(crop.picture, {crop.face});
    ASSERT_TRUE(whole) << whole.error();
    const std::vector<std::int32_t> reads[] = {
        {parsing::hair}, {parsing::skin}, {parsing::upperLip}, {parsing::hair, parsing::lowerLip}, {parsing::nose}};
    for (const auto& labels : reads) {
        const auto some = builtIn("faceParsing")->predict(crop.picture, {crop.face}, nullptr, labels);
        ASSERT_TRUE(some) << some.error();
        for (const std::int32_t label : labels) {
            SCOPED_TRACE(testing::Message() << "class " << label << " of " << labels.size());
            const cv::Mat expected = classMask(*whole, kParsingSide, label, crop.size());
            // A class absent from the whole parsing would give two empty masks, whose equality
            // says nothing.
            EXPECT_GT(cv::countNonZero(expected), 0);
            // The infinity norm is the largest difference at one pixel, so 0 means the masks are
            // identical.
            EXPECT_EQ(cv::norm(classMask(*some, kParsingSide, label, crop.size()), expected, cv::NORM_INF), 0);
        }
    }
}

TEST(PortraitSegmentationTest, ParsingFindsTheHairOnTheHairCrop) {
    const FacePicture& portrait = FacePicture::portrait();
    const cv::Rect box = midHairBox(portrait.face, portrait.size());
    const FacePicture crop = portrait.cropped(box);
    const auto labels = builtIn("faceParsing")->predict(crop.picture, {crop.face});
    ASSERT_TRUE(labels) << labels.error();
    const cv::Mat hair = classMask(*labels, kParsingSide, parsing::hair, crop.size());
    std::vector<std::pair<cv::Mat, cv::Scalar>> everyClass;
    const std::pair<int, cv::Scalar> colours[] = {
        {parsing::skin, {150, 200, 255}}, {parsing::neck, {120, 120, 120}}, {parsing::browA, {0, 100, 0}},
        {parsing::browB, {0, 160, 0}},    {parsing::eyeA, {255, 0, 0}},     {parsing::eyeB, {255, 120, 0}},
        {parsing::nose, {0, 255, 255}},   {parsing::upperLip, kMagenta},    {parsing::lowerLip, kRed},
        {parsing::mouthInterior, kCyan},  {parsing::hair, kGreen}};
    for (const auto& [label, colour] : colours)
        everyClass.emplace_back(classMask(*labels, kParsingSide, label, crop.size()), colour);
    writeOverlay("ml_portrait_parsing_classes.png", crop.picture, everyClass);

    // The box is in portrait pixels, so it is moved by the crop's corner: with a crop starting at
    // (100, 0), column 185 would become 85.
    EXPECT_GE(shareCovered(hair, regionMask(crop.size(), kHairAboveForehead - box.tl())), 0.95);
    EXPECT_LT(shareCovered(hair, landmarkPolygon(crop.face, kFace, crop.size())), 0.05);
}

// Cut-out regions arrive as transparent black, which must not pass for dark hair.
TEST(PortraitSegmentationTest, TransparentPixelsAreNeverHair) {
    const FacePicture& portrait = FacePicture::portrait();
    // Copies of a cv::Mat share their pixels; the clone keeps the cut out of the portrait the
    // other tests read.
    FacePicture cut{img::Bitmap(portrait.picture.mat().clone()), portrait.face};
    // Columns 150 to 209 and rows 0 to 89. The last check starts at column 230, 20 pixels clear of
    // the cut.
    const cv::Rect removed(150, 0, 60, 90);
    cut.picture.mat()(removed).setTo(cv::Scalar::all(0));

    const auto matte = builtIn("hair_segmentation_mobilenet_512x512")->predict(cut.picture, {cut.face});
    ASSERT_TRUE(matte) << matte.error();
    // The output holds one 512 x 512 plane after another; skipping the first 262144 values leads
    // to plane 1, the hair.
    const float* hair = matte->elements<float>().data() + kParsingSide * kParsingSide;
    float mostInside = 0;  // the grid and the picture are both 512 pixels wide here
    for (int y = removed.y; y < removed.br().y; ++y)
        for (int x = removed.x; x < removed.br().x; ++x) mostInside = std::max(mostInside, hair[y * kParsingSide + x]);
    // Exactly zero is asked for, because the mask's threshold of 0.5 would hide a weaker trace of
    // hair.
    EXPECT_EQ(mostInside, 0.0f);
    const cv::Mat found = hairMask(*matte, kParsingSide, cut.size());
    writeOverlay("ml_portrait_hair_cut_out.png", cut.picture, {{found, kGreen}});
    // Hair right beside the cut may go with it (a removed region leaves a rim); the rest stays hair.
    EXPECT_GE(shareCovered(found, regionMask(cut.size(), cv::Rect(230, 25, 35, 40))), 0.95) << "the rest stays hair";
}

TEST(PortraitSegmentationTest, PersonCoversTheFaceAndNotTheBackground) {
    const FacePicture& portrait = FacePicture::portrait();
    // This model's grid is 513 wide, not 512; a wrong side would read the rows at wrong offsets.
    const cv::Mat person = classMask(portraitPerson(), 513, personClass, portrait.size());
    writeOverlay("ml_portrait_person.png", portrait.picture, {{person, kGreen}});

    EXPECT_GE(shareCovered(person, landmarkPolygon(portrait.face, kFace, portrait.size())), 0.99);
    EXPECT_LT(shareCovered(person, regionMask(portrait.size(), kBackgroundBesideHead)), 0.05);
}

TEST(PortraitSegmentationTest, RunsAreRepeatable) {
    const FacePicture& portrait = FacePicture::portrait();
    const auto again = builtIn("hair_segmentation_mobilenet_512x512")->predict(portrait.picture, {portrait.face});
    ASSERT_TRUE(again) << again.error();
    const auto first = portraitHairMatte().elements<float>(), second = again->elements<float>();
    // Compared value by value without tolerance; given both ends, std::equal also fails on
    // different lengths.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin(), second.end()));
}

}  // namespace
}  // namespace pellix::ml::test
