/*
 * Tests mask building from a photo to the finished lip, teeth and hair masks, with the model
 * runner and the manager behind it. MaskManager finds the faces and holds a FaceData record for
 * each; a record builds its masks on the mask queue and publishes them on the main queue, so a
 * test must pump the run loop before it can see results. The manager and the model runner are
 * shared between tests, which is why tests that need a certain photo set it first. Quality is
 * judged against polygons drawn through the landmarks and regions marked by hand, while builds
 * that must agree are compared byte by byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <opencv2/imgproc.hpp>

#include "face/FaceData.hpp"
#include "face/FaceDetector.hpp"
#include "face/MaskManager.hpp"
#include "face/ModelManager.hpp"
#include "foundation/ImageHelpers.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/image/DrawContext.hpp"
#include "tests/support/TestSupport.hpp"
#include "tests/support/Portrait.hpp"

using namespace pellix;

namespace {


// Runs the build and pumps the main queue until its completion has run there.
void buildAndWait(const std::function<void(std::function<void()>)>& start) {
    // A plain bool is enough, since the completion runs on the same main thread that waits for it.
    // The ASSERT below leaves only this helper when the wait fails; the calling test carries on.
    bool done = false;
    start([&] {
        EXPECT_TRUE(core::isMainThread());
        done = true;
    });
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return done; }, 120));
}

// The polygon filled on a grid `finer` times finer than the photo's pixels.
cv::Mat polygonMask(const std::vector<core::Point2D>& points, const std::vector<int>& indices, cv::Size size,
                    int finer = 1) {
    // Points are scaled before they are rounded, so a finer grid keeps part of the fraction: x =
    // 100.3 becomes 401 on a grid four times finer, which is 100.25, instead of 100. The indices
    // must follow the outline, and fillPoly joins the last one to the first.
    std::vector<cv::Point> polygon;
    for (int i : indices) polygon.emplace_back(cvRound(points[i].x * finer), cvRound(points[i].y * finer));
    cv::Mat mask(size * finer, CV_8U, cv::Scalar(0));
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{polygon}, cv::Scalar(255));
    return mask;
}

// Where the mask is more white than black, on a grid `finer` times finer than its pixels.
cv::Mat selected(const std::shared_ptr<img::Image>& mask, int finer = 1) {
    // One colour channel is enough because the masks are grey, with coverage in each colour
    // channel. Enlarging comes before the threshold, so the soft levels place the edge between
    // pixels; thresholding first would leave only square steps to enlarge. A level of 128 counts
    // as on, 127 as off.
    std::vector<cv::Mat> channels;
    cv::split(mask->uprightBitmap().mat(), channels);
    cv::Mat grey = channels[2];
    if (finer > 1) cv::resize(grey, grey, cv::Size(), finer, finer, cv::INTER_LINEAR);
    cv::Mat on;
    cv::threshold(grey, on, 127, 255, cv::THRESH_BINARY);
    return on;
}

// Shared area divided by joint area: 80 common pixels out of 100 covered by either give 0.8. Both
// masks need the same size and type. The lower limit of 1 avoids dividing by zero, so two empty
// masks score 0 and fail a minimum instead of passing it.
double iou(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat both, either;
    cv::bitwise_and(a, b, both);
    cv::bitwise_or(a, b, either);
    return cv::countNonZero(both) / std::max(1.0, double(cv::countNonZero(either)));
}

// The masks over the photo, for a person to look at.
void writeOverlay(const std::string& name, const std::shared_ptr<img::Image>& mask, cv::Scalar colour) {
    // The clone keeps the portrait that other tests use unpainted. Only selected pixels take the
    // blend, where a photo value of 200 under a tint of 0 becomes 90; the rest of the photo stays
    // as it was.
    cv::Mat photo = test::portraitImage()->uprightBitmap().mat().clone();
    cv::Mat tint(photo.size(), photo.type(), colour);
    cv::Mat blended;
    cv::addWeighted(photo, 0.45, tint, 0.55, 0, blended);
    blended.copyTo(photo, selected(mask));
    img::Image::make(img::Bitmap(photo))->writePNG(test::outputPath(name));
}

// Builds the portrait's three groups of masks once, and the tests of this fixture then read the
// same record. They must leave the record unchanged, or the outcome would depend on their order.
class FaceMasks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto& manager = MaskManager::shared();
        // The photo has to be set before processing, because without one the callback is not
        // called at all. The count is checked right after the call, so the faces must have been
        // found by the time it returns.
        manager.image = test::portraitImage();
        int calls = 0;
        manager.processImageWithCallback([&] { ++calls; });
        ASSERT_EQ(calls, 1);
        ASSERT_EQ(manager.faceCount(), 1);
        face = manager.faceData(0);
        // Each build is waited for before the next is requested, so the masks are published before
        // the first test reads them.
        buildAndWait([](auto done) { face->processLipMask(test::portraitImage(), done); });
        buildAndWait([](auto done) { face->processTeethMask(test::portraitImage(), done); });
        buildAndWait([](auto done) { face->processHairMask(test::portraitImage(), done); });
    }
    // Static because googletest makes a new fixture object for each test. Sharing ownership also
    // keeps the record alive when a later test gives the manager another photo.
    static inline std::shared_ptr<FaceData> face;
};

}  // namespace

TEST_F(FaceMasks, LipMasksLieOnTheLips) {
    ASSERT_TRUE(face->mask_lip_up && face->mask_lip_lower);
    const auto& p = face->landmark->landmarks68();
    // The lips are a few pixels thick here: compared on finer pixels, rounding does not decide.
    const cv::Size size(512, 512);
    const int finer = 4;
    // The outline runs along the outer edge from 48 to 54 and back along the inner edge from 64 to
    // 60, which leaves the mouth opening out. The lower lip goes round the same way and shares the
    // corners 48, 54, 60 and 64.
    const cv::Mat upper = polygonMask(p, {48, 49, 50, 51, 52, 53, 54, 64, 63, 62, 61, 60}, size, finer);
    const cv::Mat lower = polygonMask(p, {54, 55, 56, 57, 58, 59, 48, 60, 67, 66, 65, 64}, size, finer);
    EXPECT_GE(iou(selected(pictureOf(face->mask_lip_up), finer), upper), 0.7);
    EXPECT_GE(iou(selected(pictureOf(face->mask_lip_lower), finer), lower), 0.7);
    EXPECT_EQ(face->mask_lip_up->size(), test::portraitImage()->size());
    // Outside the box the lip masks are transparent black.
    const core::Rect2D box = *face->lipbox;
    // Channel 3 is the alpha. One sample lies in the photo's top-left corner and the other two
    // rows below the box, far enough to be clear of a fractional edge.
    const cv::Mat alpha = face->mask_lip_up->channel(3);
    EXPECT_EQ(alpha.at<std::uint8_t>(0, 0), 0);
    EXPECT_EQ(alpha.at<std::uint8_t>(static_cast<int>(box.maxY()) + 2, 0), 0);
    writeOverlay("face_mask_lips.png", pictureOf(face->mask_lip_up), {0, 0, 255, 255});
}

TEST_F(FaceMasks, TeethStayInsideTheMouth) {
    ASSERT_TRUE(face->mask_teeth);
    const auto& p = face->landmark->landmarks68();
    // The outer lip outline grown by a 5 × 5 square, two pixels each way, allows for rounding at
    // the edge. Beyond that not a single tooth pixel is accepted.
    cv::Mat mouth = polygonMask(p, {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59}, cv::Size(512, 512));
    cv::dilate(mouth, mouth, cv::Mat::ones(5, 5, CV_8U));
    cv::Mat outside;
    const cv::Mat teeth = selected(pictureOf(face->mask_teeth));
    cv::bitwise_and(teeth, ~mouth, outside);
    EXPECT_EQ(cv::countNonZero(outside), 0);
    // The lower limit is needed because an empty mask would also have nothing outside the mouth.
    // The teeth must cover more than a quarter of the opening between the lips.
    EXPECT_GT(cv::countNonZero(teeth), 0.25 * cv::countNonZero(polygonMask(p, {60, 61, 62, 63, 64, 65, 66, 67},
                                                                                cv::Size(512, 512))));
    writeOverlay("face_mask_teeth.png", pictureOf(face->mask_teeth), {255, 255, 0, 255});
}

// Regions of the portrait marked by looking at it: her hair over the crown and down beside her
// ears, the bare forehead between her fringe and her brows, and the wall beside her head.
TEST_F(FaceMasks, HairCoversHerHairAndLeavesHerForeheadFaceAndTheWall) {
    ASSERT_TRUE(face->mask_hair);
    // The hair's box is the whole photo, unlike the lips' box, which is taken from the face's
    // points, so hair far from the face is not cut off.
    EXPECT_EQ(*face->hairbox, (core::Rect2D{{0, 0}, test::portraitImage()->size()}));
    const cv::Mat hair = selected(pictureOf(face->mask_hair));
    // The share of a region that is hair, divided as doubles so it is not cut to 0 or 1. The crown
    // has 75 × 35 = 2625 pixels and needs at least 2363 of them; the wall has 3600 and may have at
    // most 180.
    const auto shareOn = [&](const cv::Rect& region) { return cv::countNonZero(hair(region)) / double(region.area()); };
    const auto& p = face->landmark->landmarks68();
    // Goes round the jaw from 0 to 16 and back over the brows from 26 to 17. The area ends at the
    // brows, so the forehead above them needs a region of its own in the cases below.
    const cv::Mat facePolygon = polygonMask(p, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 26, 25, 24, 23,
                                                22, 21, 20, 19, 18, 17},
                                            cv::Size(512, 512));
    struct Case {
        const char* what;
        cv::Rect region;
        bool hair;
    } cases[] = {
        {"crown", {190, 30, 75, 35}, true},
        {"beside her left ear", {158, 85, 14, 25}, true},
        {"beside her right ear", {278, 85, 12, 25}, true},
        {"forehead between the fringe and the brows", {200, 89, 45, 6}, false},
        {"wall beside her head", {320, 20, 60, 60}, false},
    };
    for (const Case& c : cases) {
        if (c.hair) {
            EXPECT_GE(shareOn(c.region), 0.9) << c.what;
        } else {
            EXPECT_LE(shareOn(c.region), 0.05) << c.what;
        }
    }
    EXPECT_LT(cv::countNonZero(hair & facePolygon), 0.05 * cv::countNonZero(facePolygon));
    writeOverlay("face_mask_hair.png", pictureOf(face->mask_hair), {0, 255, 0, 255});
}

TEST_F(FaceMasks, BoxesByPart) {
    // Parts without a box of their own, such as the skin, give an empty optional rather than an
    // empty rectangle.
    EXPECT_EQ(face->boundingBox(OutputType::lipLower), face->lipbox);
    EXPECT_EQ(face->boundingBox(OutputType::teeth), face->teethbox);
    EXPECT_EQ(face->boundingBox(OutputType::hairWithMatting), face->hairbox);
    for (OutputType none : {OutputType::skin, OutputType::nose, OutputType::hat})
        EXPECT_FALSE(face->boundingBox(none).has_value());
}

// The matted hair reads only the parsing's hair; a lip mask asked for afterwards of the same crop
// is the one a runner asked for the lips alone gives.
TEST_F(FaceMasks, APartAskedForAfterTheHairGetsAParsingOfItsOwn) {
    const auto photo = test::portraitImage();
    const core::Rect2D mid = face->landmark->getMidLargeBoundingBoxWithImageSize(photo->size());
    const auto crop = cropImageToRectWithCropRect(*photo, mid);
    ASSERT_TRUE(crop);
    // Two separate runners get the same crop and the same hints, so the order of requests is the
    // only thing in which they differ. The hints take the crop's origin because the landmark's
    // points are in the photo's coordinates.
    const auto afterHair = ModelManager::shared().anotherRunner(), alone = ModelManager::shared().anotherRunner();
    afterHair->setImage(crop, ModelManager::faceHints(*face->landmark, mid.origin));
    alone->setImage(crop, ModelManager::faceHints(*face->landmark, mid.origin));
    // This request has to come before the loop: it leaves afterHair with a parsing made for
    // matting, which the plain parts asked for next must not reuse.
    ASSERT_TRUE(afterHair->getMask(OutputType::beardWithMatting));
    for (const OutputType part : {OutputType::lipUpper, OutputType::lipLower, OutputType::hair}) {
        SCOPED_TRACE(rawValue(part));
        const auto expected = alone->getMask(part), mask = afterHair->getMask(part);
        ASSERT_TRUE(expected && mask);
        EXPECT_EQ(cv::norm(mask->pixels()->mat(), expected->pixels()->mat(), cv::NORM_INF), 0);
    }
}

TEST(FaceData, KernelSizeRule) {
    struct Case {
        int width, height;
        double factor;
        // The size times the factor is cut to a whole number, raised to the next odd one if even,
        // and never less than 3: 700 × 0.008 = 5.6 gives 5, 1000 × 0.008 = 8 gives 9, and 300 ×
        // 0.005 = 1.5 gives 3. The height of 10 does not make the kernel of the 1000-wide case
        // smaller. An odd side gives the kernel a centre pixel.
        int side;
    } cases[] = {{300, 200, 0.005, 3}, {1000, 10, 0.005, 5}, {700, 700, 0.008, 5},
                 {1000, 1000, 0.008, 9}, {150, 80, 0.005, 3}, {150, 80, 0.008, 3}};
    for (const auto& c : cases) EXPECT_EQ(FaceData::kernelSize(c.width, c.height, c.factor), c.side) << c.width;
}

TEST(FaceData, WithoutALandmarkTheCompletionRunsAtOnceAndNoMaskChanges) {
    auto record = std::make_shared<FaceData>(nullptr);
    bool done = false;
    record->processLipMask(test::portraitImage(), [&] { done = true; });
    // Checked without pumping the run loop, so the completion must have run inside the call
    // itself.
    EXPECT_TRUE(done);
    EXPECT_FALSE(record->mask_lip_up);
}

// A build works on the points as they were when it was asked for (the eyelash handles move them on
// the main thread meanwhile), and its results appear on the main queue, with its completion.
TEST(FaceData, ABuildReadsThePointsOfItsRequestAndPublishesOnTheMainQueue) {
    std::vector<FaceLandMarkPtr> faces;
    FaceDetector::detectFaceFrom(*test::portraitImage(), [&](const std::vector<FaceLandMarkPtr>& found) { faces = found; });
    ASSERT_EQ(faces.size(), 1u);
    const FaceLandMarkPtr landmark = faces.front();
    // Taken before the points move, as the reference for the box the build should use.
    const core::Rect2D asked = landmark->clampedBoundingBox(test::portraitImage()->size());
    auto record = std::make_shared<FaceData>(landmark);
    core::DispatchQueue& queue = FaceData::maskProcessingQueue();

    bool teethDone = false;
    record->processTeethMask(test::portraitImage(), [&] { teethDone = true; });
    // An empty block run with sync returns once the work queued before it is finished, so the
    // teeth are built by now. The main queue has not been pumped since, which is why the record
    // must still look untouched.
    queue.sync([] {});
    EXPECT_FALSE(record->teethbox) << "set on the mask queue";
    EXPECT_FALSE(record->mask_teeth);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return teethDone; }, 120));
    EXPECT_TRUE(record->teethbox && record->mask_teeth);

    std::promise<void> release;
    // Holds the mask queue so that the lip build cannot start before the points have been moved.
    // The block has to be queued ahead of the request and released only after the loop below. A
    // shared future can be copied along with the lambda that holds it.
    queue.async([held = release.get_future().share()] { held.wait(); });
    bool lipsDone = false;
    record->processLipMask(test::portraitImage(), [&] { lipsDone = true; });
    for (int i = 0; i < landmark->numberOfPoint(); ++i) {
        const core::Point2D p = landmark->pointAtIndex(i);
        // A shift of 5000 puts the points well outside the photo, so a build that read them now
        // would find nothing to cut and leave lipbox unset.
        landmark->setPoint(i, {p.x + 5000, p.y + 5000});
    }
    release.set_value();
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return lipsDone; }, 120));
    ASSERT_TRUE(record->lipbox) << "the moved points lie outside the photo";
    // The box's origin is rounded down to whole pixels, so an asked minimum of 170.6 would become
    // 170.
    EXPECT_EQ(record->lipbox->origin, (core::Point2D{std::floor(asked.minX()), std::floor(asked.minY())}));
    EXPECT_TRUE(record->mask_lip_up);
}

TEST(FaceData, ABoxOutsideThePhotoCompletesWithoutAMask) {
    auto landmark = std::make_shared<FaceLandMark>();
    // The points spread over 64 units across and 6 down, so the face has a real box that merely
    // lies beyond the 512-pixel photo. The completion must still arrive, or buildAndWait fails.
    for (int i = 0; i < 65; ++i) landmark->addPoint({5000.0 + i, 5000.0 + i % 7});
    landmark->calculateBoundingBoxes();
    auto record = std::make_shared<FaceData>(landmark);
    buildAndWait([&](auto done) { record->processTeethMask(test::portraitImage(), done); });
    EXPECT_FALSE(record->mask_teeth);
}

TEST(ModelManager, NoCropNoMaskAndUnknownClasses) {
    auto& runner = ModelManager::shared();
    core::DispatchQueue& queue = FaceData::maskProcessingQueue();
    // The calls run on the mask queue so that they do not overlap builds using the shared runner
    // there. An ASSERT inside the lambda leaves only the lambda.
    queue.sync([&] {
        // Setting no crop also drops the one an earlier test may have left in the shared runner,
        // so a mask here would have to come from stale data.
        runner.setImage(nullptr);
        EXPECT_EQ(runner.getMask(OutputType::lipUpper), nullptr);
        runner.setImage(test::portraitImage());
        EXPECT_EQ(runner.getMask(OutputType::hat), nullptr);
        const auto mask = runner.getMask(OutputType::all);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->size(), test::portraitImage()->size());
    });
    // Numbers that name no output type give an empty optional, both inside the range and below it.
    for (int raw : {8, 9, 15, 19, -1}) EXPECT_FALSE(outputTypeFromRawValue(raw)) << raw;
    EXPECT_EQ(outputTypeFromRawValue(6), OutputType::beardWithMatting);
}

// A model-sized mask reaches the crop's size resized, through a JPEG of the best quality and
// resized again, whatever the crop's size and the screen's scale, opaque or not.
TEST(ModelManager, AMaskIsResizedThroughAJpegToTheCropsSize) {
    cv::Mat grey(64, 64, CV_8U, cv::Scalar(0));
    cv::circle(grey, {30, 34}, 20, cv::Scalar(255), cv::FILLED);
    cv::GaussianBlur(grey, grey, {0, 0}, 3);
    cv::Mat opaque;
    cv::cvtColor(grey, opaque, cv::COLOR_GRAY2BGRA);
    // The clone keeps the opaque picture as it is, since rowRange is a view whose writes go
    // straight into the matrix it came from. Rows 20 to 43 change, where a white 255 becomes 127
    // with alpha 128.
    cv::Mat halfSeeThrough = opaque.clone();  // premultiplied: the grey halved with the alpha
    halfSeeThrough.rowRange(20, 44).forEach<cv::Vec4b>([](cv::Vec4b& p, const int*) {
        p = {std::uint8_t(p[0] / 2), std::uint8_t(p[1] / 2), std::uint8_t(p[2] / 2), 128};
    });
    struct Case {
        int width, height;       // the crop's pixels
        double scale;            // and its scale: 2 makes odd pixel counts half points
        double screenScale;
    };
    // At scale 2 the 601 × 401 pixels measure 300.5 × 200.5 points, which tests how the half
    // points are rounded. The 45 × 70 crop is narrower than the 64-pixel mask but taller, so one
    // direction shrinks while the other grows.
    const Case cases[] = {{300, 200, 1, 1}, {601, 401, 2, 1}, {150, 100, 1, 2}, {45, 70, 1, 1}};
    auto& runner = ModelManager::shared();
    for (const cv::Mat& pixels : {opaque, halfSeeThrough}) {
        const img::Bitmap modelSized(pixels);
        for (const Case& c : cases) {
            const auto crop = img::Image::make(img::Bitmap(c.width, c.height), c.scale);
            SCOPED_TRACE(testing::PrintToString(crop->size().width) + " x " +
                         testing::PrintToString(crop->size().height) + " at " + testing::PrintToString(c.screenScale) +
                         (pixels.data == opaque.data ? ", opaque" : ", half see-through"));
            // Set before both the expected picture and the mask are made, so that they are resized
            // under the same screen scale.
            img::setScreenScale(c.screenScale);
            // Repeats the steps with the public helpers. The JPEG in between loses detail and
            // alpha, so leaving it out or changing the order would show in the bytes.
            const auto resized = resizeImageWithNewSize(*img::Image::make(modelSized), crop->size());
            const auto decoded = img::Image::decode(resized->encodeJPEG(1.0).value()).value();
            const auto expected = resizeImageWithNewSize(*decoded, crop->size());
            std::shared_ptr<img::Image> mask;
            FaceData::maskProcessingQueue().sync([&] {
                runner.setImage(crop);
                mask = runner.maskImage(modelSized);
            });
            // Put back before the first ASSERT, which may leave the test early and would otherwise
            // pass the changed scale on to later tests.
            img::setScreenScale(1);
            ASSERT_TRUE(mask);
            EXPECT_EQ(mask->scale(), expected->scale());
            EXPECT_EQ(mask->orientation(), expected->orientation());
            // The sizes are asserted first because cv::norm needs matrices of equal size. A
            // largest difference of 0 then means that each byte is the same.
            ASSERT_EQ(mask->pixels()->mat().size(), expected->pixels()->mat().size());
            EXPECT_EQ(cv::norm(mask->pixels()->mat(), expected->pixels()->mat(), cv::NORM_INF), 0);
        }
    }
}

namespace {
// The portrait twice side by side, made the manager's photo with its faces found.
std::shared_ptr<img::Image> portraitTwiceWithItsFacesFound(MaskManager& manager) {
    // Replaces the shared manager's photo and records, so a test must fetch its records after this
    // call. The second face lies one portrait width, 512 pixels, to the right of the first. The
    // callback can be empty because the faces are there once the call returns.
    const img::Bitmap one = test::portraitImage()->uprightBitmap();
    cv::Mat pair;
    cv::hconcat(one.mat(), one.mat(), pair);
    auto photo = img::Image::make(img::Bitmap(pair));
    manager.image = photo;
    manager.processImageWithCallback([] {});
    return photo;
}
}  // namespace

TEST(MaskManager, TwoFacesGiveTwoRecordsWhoseBuildsCompleteInOrder) {
    auto& manager = MaskManager::shared();
    const auto photo = portraitTwiceWithItsFacesFound(manager);
    ASSERT_EQ(manager.faceCount(), 2);
    EXPECT_LT(manager.faceBoundingBox(0).midX(), manager.faceBoundingBox(1).midX());
    // An index outside the list gives an empty rectangle or a null record instead of stopping, on
    // either side of the range for the boxes.
    EXPECT_EQ(manager.faceBoundingBox(-1), core::Rect2D{});
    EXPECT_EQ(manager.faceBoundingBox(2), core::Rect2D{});
    EXPECT_EQ(manager.faceData(2), nullptr);

    std::vector<int> order;
    // Both builds are requested before the run loop is pumped, so they wait in the queue together,
    // and the completions must still come in the order of the requests.
    manager.faceData(0)->processLipMask(photo, [&] { order.push_back(0); });
    manager.faceData(1)->processLipMask(photo, [&] { order.push_back(1); });
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return order.size() == 2; }, 120));
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    const auto& left = *manager.faceData(0)->lipbox;
    const auto& right = *manager.faceData(1)->lipbox;
    EXPECT_LT(left.maxX(), right.minX());
}

TEST(MaskManager, FullSizeMaskCornersAndEmptyPhotos) {
    // Four x, y pairs in clip space, where a rectangle covering the whole photo reaches from −1 to
    // 1 both ways; the right edge is 2 × 40 / 40 − 1 = 1. The pairs go row by row, the order a
    // triangle strip needs.
    EXPECT_EQ(MaskManager::clipCorners({{0, 0}, {40, 30}}, {40, 30}),
              (std::vector<float>{-1, -1, 1, -1, -1, 1, 1, 1}));
    EXPECT_EQ(MaskManager::shared().fullSizeMaskTexture(gpu::TexturePtr(), {{0, 0}, {4, 4}}, {8, 8}), nullptr);

    auto& manager = MaskManager::shared();
    // A photo without faces still gets its callback, and the faces of the photo before it must be
    // gone by then.
    manager.image = img::Image::make(img::Bitmap(64, 64));
    bool called = false;
    manager.processImageWithCallback([&] {
        called = true;
        EXPECT_FALSE(manager.hasFaces());
        EXPECT_TRUE(manager.landmarkList.empty());
    });
    EXPECT_TRUE(called);
    // Without a photo the callback is not called, so a caller must not wait for it. The flag is
    // cleared first, since the previous call set it.
    manager.image = nullptr;
    called = false;
    manager.processImageWithCallback([&] { called = true; });
    EXPECT_FALSE(called);
}

namespace {
// Every mask of a record, in a fixed order, and the boxes they were cut from.
std::vector<FaceMaskPtr> everyMaskOf(const FaceData& record) {
    // The order matters only in that two records are compared index by index; the index is also
    // what a failing check prints.
    return {record.mask_hair, record.mask_beard, record.mask_lip_up, record.mask_lip_lower, record.mask_teeth};
}

bool identicalMaskPixels(const FaceMaskPtr& a, const FaceMaskPtr& b) {
    // A missing mask equals only another missing one, so a part that one build found and the other
    // did not counts as a difference. Masks from separate builds are separate objects, which is
    // why the pixels are compared and not the pointers.
    if (!a || !b) return a == b;
    const cv::Mat x = a->picture()->pixels()->mat(), y = b->picture()->pixels()->mat();
    return x.size() == y.size() && cv::norm(x, y, cv::NORM_INF) == 0;
}
}  // namespace

// The faces of a photo built side by side, each with a runner of its own, give every face the masks
// its own builds one after another give it; nothing appears before the main queue publishes it, and
// the one completion comes after every face's masks.
TEST(FaceData, AllFacesBuiltTogetherGetTheMasksTheirOwnBuildsGive) {
    auto& manager = MaskManager::shared();
    const auto photo = portraitTwiceWithItsFacesFound(manager);
    ASSERT_EQ(manager.faceCount(), 2);

    std::vector<std::shared_ptr<FaceData>> alone;
    for (const auto& record : manager.faceDataArr) {
        // The separate builds get records of their own that share only the landmark. The manager's
        // records stay empty until the joint build, which the check for unpublished masks below
        // relies on.
        auto own = std::make_shared<FaceData>(record->landmark);
        buildAndWait([&](auto done) { own->processLipMask(photo, done); });
        buildAndWait([&](auto done) { own->processTeethMask(photo, done); });
        buildAndWait([&](auto done) { own->processHairMask(photo, done); });
        alone.push_back(own);
    }

    // Counted rather than flagged, so that a completion for each face instead of one for the whole
    // photo is noticed.
    int completions = 0;
    FaceData::processAllMasks(manager.faceDataArr, photo, [&] {
        EXPECT_TRUE(core::isMainThread());
        for (const auto& record : manager.faceDataArr) EXPECT_TRUE(record->mask_hair && record->mask_teeth);
        ++completions;
    });
    FaceData::maskProcessingQueue().sync([] {});
    EXPECT_FALSE(manager.faceData(0)->mask_lip_up) << "set on the mask queue";
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return completions > 0; }, 240));
    // Runs whatever is still waiting on the main queue, so a second completion would be counted
    // before the check.
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(completions, 1);
    for (int face = 0; face < 2; ++face) {
        SCOPED_TRACE(face);
        const FaceData& together = *manager.faceData(face);
        EXPECT_EQ(together.lipbox, alone[face]->lipbox);
        EXPECT_EQ(together.teethbox, alone[face]->teethbox);
        EXPECT_EQ(together.hairbox, alone[face]->hairbox);
        const auto masks = everyMaskOf(together), expected = everyMaskOf(*alone[face]);
        for (std::size_t i = 0; i < masks.size(); ++i) EXPECT_TRUE(identicalMaskPixels(masks[i], expected[i])) << "mask " << i;
    }
    // Makes sure the two faces really differ; otherwise handing one face's results to both could
    // go unnoticed.
    EXPECT_NE(manager.faceData(0)->lipbox, manager.faceData(1)->lipbox);
}
