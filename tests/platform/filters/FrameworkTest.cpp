// How frames travel: sources, groups, captures, previews for displays, and the processing queue.
#include <gtest/gtest.h>

#include <thread>

#include "platform/filters/Adjustments.hpp"
#include "platform/filters/DisplayTarget.hpp"
#include "platform/filters/FilterGroup.hpp"
#include "platform/filters/LookupFilter.hpp"
#include "platform/filters/ProcessingQueue.hpp"
#include "platform/filters/TextureSource.hpp"
#include "platform/gpu/Device.hpp"
#include "tests/platform/filters/FilterTestSupport.hpp"

namespace pellix::filters {
namespace {

using test::pixel;
using test::solid;

// A display of a given pixel size that keeps what it is shown.
class RecordingDisplay : public DisplayTarget {
public:
    explicit RecordingDisplay(core::Size2D size) : size_(size) {}
    core::Size2D size_;
    std::vector<img::ImagePtr> shown;
    // One entry for each framebuffer handed over, whereas shown holds the pictures that reach
    // present. The preview test compares the two, since a frame's size and the shown picture's
    // size can differ.
    std::vector<core::Size2D> framesReceived;

    // The size is read before the framebuffer is moved on, because the pointer must not be used
    // after the move. The base class still gets the call, so the display goes on to present as
    // usual.
    void setInputFramebuffer(FramebufferPtr framebuffer, int index) override {
        framesReceived.push_back(framebuffer->size());
        DisplayTarget::setInputFramebuffer(std::move(framebuffer), index);
    }

protected:
    core::Size2D viewSizeInPixels() const override { return size_; }
    void present(img::ImagePtr frame) override { shown.push_back(std::move(frame)); }
};

TEST(Framework, AGroupTakesFramesAtItsInitialFilterAndSendsItsTerminalFiltersOutput) {
    auto group = std::make_shared<FilterGroup>();
    auto brightness = std::make_shared<BrightnessFilter>();
    auto rgb = std::make_shared<RGBFilter>();
    group->addFilter(brightness);
    group->addFilter(rgb);
    // This link carries the frame from brightness to rgb. The group is told separately which
    // filter takes its frames in and which one's output stands for its own.
    brightness->addTarget(rgb);
    group->setInitialFilters({brightness});
    group->setTerminalFilter(rgb);
    brightness->setBrightness(0.2f);
    rgb->setGreen(0);
    const auto result = test::through(group, group, solid(3, 3, {100, 100, 100, 255}));
    ASSERT_NE(result, nullptr);
    const cv::Vec4b p = pixel(*result->pixels(), 1, 1);
    // Blue is 100 / 255 + 0.2 = 0.592, which is byte 151, so brightness ran. Green is 0 only if
    // rgb ran too, so the two checks together cover the whole path through the group.
    EXPECT_NEAR(p[0], 151, 1);
    EXPECT_EQ(p[1], 0);
    // Checked before the display is added: the capture above has left no target behind, so the
    // single target counted below can only be the display.
    EXPECT_EQ(group->targets().size(), 0u);
    auto display = std::make_shared<RecordingDisplay>(core::Size2D{3, 3});
    group->addTarget(display);
    EXPECT_EQ(rgb->targets().size(), 1u) << "the group's targets are its terminal filter's";
}

TEST(Framework, ACapturedPictureKeepsItsPixelsWhenTheFilterRunsAgain) {
    auto brightness = std::make_shared<BrightnessFilter>();
    auto source = PictureSource::make(solid(4, 4, {100, 100, 100, 255}));
    source->addTarget(brightness);
    auto sharpen = std::make_shared<RGBFilter>();
    brightness->setBrightness(0.1f);
    // The capture is asked for before processImage, since the request applies to the next frame.
    brightness->useNextFrameForImageCapture();
    source->processImage();
    const auto first = brightness->imageFromCurrentFramebuffer();
    brightness->setBrightness(-0.3f);
    source->processImage();
    const auto second = brightness->imageFromCurrentFramebuffer();
    // Both pictures are read only after the second run, so a first capture sharing memory with the
    // second would show here. The expected bytes are 100 + 0.1 × 255 = 125.5 and 100 - 0.3 × 255 =
    // 23.5, each within the tolerance of 1.
    EXPECT_NEAR(pixel(*first->pixels(), 0, 0)[0], 126, 1);
    EXPECT_NEAR(pixel(*second->pixels(), 0, 0)[0], 23, 1);
}

TEST(Framework, AFilterDrawsIntoLentMemoryForItsNextFrameOfThatSizeOnly) {
    const auto picture = solid(6, 4, {30, 60, 90, 255});
    auto filter = std::make_shared<LookupFilter>();
    // Each run makes new sources but keeps the one filter, so anything remembered from a lending
    // would carry over into the next run. The lookup needs both inputs, so the result is read
    // after both sources have sent their frames.
    const auto run = [&](FramebufferPtr lent) {
        auto source = PictureSource::make(picture);
        auto table = PictureSource::make(test::identityLookup());
        source->addTarget(filter, 0);
        table->addTarget(filter, 1);
        if (lent) filter->renderNextFrameInto(std::move(lent));
        filter->useNextFrameForImageCapture();
        source->processImage();
        table->processImage();
        return filter->imageFromCurrentFramebuffer();
    };
    const cv::Vec4b untouched{1, 2, 3, 4};
    struct Lending {
        const char* name;
        int width, height;
    };
    // Both sizes hold 24 pixels and so the same number of bytes: 4 × 6 must be turned down for its
    // shape, not for lack of room.
    for (const Lending& c : {Lending{"the picture's size", 6, 4}, Lending{"another size", 4, 6}}) {
        SCOPED_TRACE(c.name);
        auto memory = std::make_shared<cv::Mat>(c.height, c.width, CV_8UC4, untouched);
        const bool fits = c.width == 6;
        const auto result = run(Framebuffer::over(img::Bitmap(*memory), memory));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->pixels()->row(0) == memory->data, fits);
        // Pixel (5, 3) is the last one of the 6 × 4 picture. It would lie outside a 4 × 6 result,
        // so this also shows that the frame kept the picture's shape when the lent memory did not
        // fit.
        EXPECT_NEAR(pixel(*result->pixels(), 5, 3)[2], 90, 1);
        // The marks are put back after the lent run, so that any byte differing from them below
        // was written by the second run.
        memory->setTo(untouched);
        const auto next = run(nullptr);
        EXPECT_NE(next->pixels()->row(0), memory->data) << "lent for one frame only";
        cv::Mat changed;
        // Each pixel is compared with the mark on all four channels; reshape(1) then lays the
        // channels side by side, because countNonZero takes single-channel matrices only.
        cv::absdiff(*memory, cv::Scalar(untouched), changed);
        EXPECT_EQ(cv::countNonZero(changed.reshape(1)), 0) << "the lent memory is not drawn into again";
    }
}

TEST(Framework, ADisplayAloneGetsAPreviewACaptureTheWholePicture) {
    const auto& portrait = pellix::test::portraitImage();
    const core::Size2D full = portrait->size();
    auto brightness = std::make_shared<BrightnessFilter>();
    // A quarter of the width but an eighth of the height, so the two scales differ. Covering the
    // display takes the larger one, 1/4, which makes the frame twice as high as the display.
    auto display = std::make_shared<RecordingDisplay>(core::Size2D{full.width / 4, full.height / 8});
    brightness->addTarget(display);
    brightness->setBrightness(0.1f);
    auto source = PictureSource::make(portrait);
    source->addTarget(brightness);

    source->processImage();
    ASSERT_EQ(display->framesReceived.size(), 1u);
    // Covers the display in both directions, keeping the picture's shape.
    EXPECT_NEAR(display->framesReceived[0].width, full.width / 4, 1);
    EXPECT_NEAR(display->framesReceived[0].height, full.height / 4, 1);
    ASSERT_EQ(display->shown.size(), 1u);
    // What is shown has the display's own size, rounded down to whole pixels, not the size of the
    // taller frame received.
    EXPECT_EQ(display->shown[0]->size(), (core::Size2D{std::floor(full.width / 4), std::floor(full.height / 8)}));

    // The display is still attached, so the capture's need for the whole picture has to win over
    // the smaller preview, and the display receives that full frame too.
    brightness->useNextFrameForImageCapture();
    source->processImage();
    EXPECT_EQ(display->framesReceived.back(), full);
    EXPECT_EQ(brightness->imageFromCurrentFramebuffer()->size(), full);
    source->processImage();
    EXPECT_LT(display->framesReceived.back().width, full.width) << "a capture is for the next frame only";
}

TEST(Framework, ATextureSourceSendsTheTexturesPixels) {
    auto device = gpu::Device::systemDefault();
    auto texture = device->newTexture({5, 4, gpu::PixelFormat::bgra8Unorm, gpu::usageShaderRead});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            std::uint8_t* p = texture->row(y) + 4 * x;
            // Bytes go in as blue, green, red, alpha. Red grows by 40 a column, so a pixel read
            // from the wrong column would show.
            p[0] = 10, p[1] = 20, p[2] = static_cast<std::uint8_t>(40 * x), p[3] = 255;
        }
    auto source = TextureSource::make(texture, device->newCommandQueue());
    auto rgb = std::make_shared<RGBFilter>();
    rgb->setRed(0.5f);
    source->addTarget(rgb);
    rgb->useNextFrameForImageCapture();
    source->processTexture();
    const auto result = rgb->imageFromCurrentFramebuffer();
    ASSERT_NE(result, nullptr);
    // Column 3 holds red 40 × 3 = 120, and the filter halves it to 60. Blue and green pass through
    // unchanged.
    EXPECT_EQ(pixel(*result->pixels(), 3, 2), (cv::Vec4b{10, 20, 60, 255}));
    EXPECT_EQ(texture->row(2)[3 * 4 + 2], 120) << "the texture itself is not written";
    EXPECT_EQ(TextureSource::make(nullptr), nullptr);
}

TEST(Framework, PicturesWithoutPixelsMakeNoSourceAndFilterToNothing) {
    EXPECT_EQ(PictureSource::make(nullptr), nullptr);
    // The image object exists here but its bitmap is empty, a different case from the null pointer
    // above.
    EXPECT_EQ(PictureSource::make(img::Image::make(img::Bitmap())), nullptr);
    EXPECT_EQ(PictureSource::filtered(nullptr, std::make_shared<BrightnessFilter>()), nullptr);
    EXPECT_EQ(PictureSource::filtered(img::Image::make(img::Bitmap()), std::make_shared<BrightnessFilter>()), nullptr);
}

TEST(FrameworkDeathTest, FilteringThroughAnExitTheEntryDoesNotFeedIsFatal) {
    // The processing queue's thread may already run: the child starts afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto entry = std::make_shared<BrightnessFilter>();
    // Never added as a target of entry, so no frame can reach it. The picture is a real one,
    // because an empty picture gives a null result instead of ending the process.
    RGBFilter unfed;
    EXPECT_DEATH(PictureSource::filtered(solid(3, 3, {100, 100, 100, 255}), entry, unfed), "not fed from the entry");
}

TEST(Framework, ATurnedPictureIsSentUpright) {
    // OpenCV takes rows first: the stored picture is 3 wide and 2 high, and so 2 wide and 3 high
    // once upright.
    cv::Mat stored(2, 3, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    stored.at<cv::Vec4b>(0, 0) = {255, 255, 255, 255};  // top left as stored
    auto picture = img::Image::make(img::Bitmap(stored), 1, img::Orientation::right);
    const auto result = test::through(std::make_shared<BrightnessFilter>(), picture);
    ASSERT_EQ(result->size(), (core::Size2D{2, 3}));
    EXPECT_EQ(pixel(*result->pixels(), 1, 0)[0], 255) << "a quarter turn clockwise puts it top right";
}

TEST(ProcessingQueue, ASynchronousRunFromTheQueueRunsInPlace) {
    std::thread::id outer, inner;
    bool nestedRan = false;
    ProcessingQueue::runSynchronously([&] {
        outer = std::this_thread::get_id();
        EXPECT_TRUE(ProcessingQueue::isCurrent());
        // The outer call already occupies the queue's thread. Were the nested one queued and
        // waited for, it would wait for itself and the test would hang.
        ProcessingQueue::runSynchronously([&] {
            inner = std::this_thread::get_id();
            nestedRan = true;
        });
    });
    EXPECT_TRUE(nestedRan);
    EXPECT_EQ(outer, inner);
    // The work ran on a thread other than the caller's, and the caller does not count as being on
    // the queue once the call has returned.
    EXPECT_NE(outer, std::this_thread::get_id());
    EXPECT_FALSE(ProcessingQueue::isCurrent());
}

TEST(ProcessingQueue, ChainsDrivenFromSeveralThreadsEachGetTheirOwnResult) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes its own element without a lock and the vector
    // never reallocates. The values are read only after every thread is joined.
    std::vector<int> results(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &results] {
            auto rgb = std::make_shared<RGBFilter>();
            // The factors are 0.25, 0.5, 0.75 and 1, giving red 50, 100, 150 and 200. They lie far
            // enough apart that a result swapped between threads fails the tolerance of 1.
            rgb->setRed(0.25f * (t + 1));
            results[t] = pixel(*test::through(rgb, solid(64, 64, {0, 0, 200, 255}))->pixels(), 9, 9)[2];
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_NEAR(results[t], 200 * 0.25 * (t + 1), 1) << t;
}

}  // namespace
}  // namespace pellix::filters
