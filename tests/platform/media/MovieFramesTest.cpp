// A movie's frames as pictures: they never change once handed out, and the compositor places a
// player layer's frame by its gravity, cut to the layer, frame after frame.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/core/Bundle.hpp"
#include "platform/core/Clock.hpp"
#include "platform/media/Player.hpp"
#include "platform/media/PlayerLayer.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/FrameRenderer.hpp"
#include "platform/ui/View.hpp"

namespace pellix::media {
namespace {

std::shared_ptr<VideoAsset> openClip(const char* name) {
    auto asset = VideoAsset::open(*core::Bundle::path(name));
    if (!asset) ADD_FAILURE() << asset.error();
    return asset ? asset.value() : nullptr;
}

bool samePixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_L1) == 0;
}

TEST(MovieFrames, AFrameHandedOutStaysAsItWasWhileItIsHeld) {
    // The small clip decodes on the caller's thread, the large one on the decoder's workers.
    for (const char* clip : {"splash_video_main.mp4", "landingLoopVideo.mp4"}) {
        SCOPED_TRACE(clip);
        VideoFrameReader frames(openClip(clip));
        const auto first = frames.frame(0);
        ASSERT_TRUE(first);
        const cv::Mat firstPixels = first->mat().clone();
        std::shared_ptr<const img::Bitmap> held = frames.frame(1);
        const cv::Mat heldPixels = held->mat().clone();
        for (long long i = 2; i < 12; ++i) {
            const auto frame = frames.frame(i);
            ASSERT_TRUE(frame);
            EXPECT_NE(frame, first);
            EXPECT_NE(frame, held);
        }
        EXPECT_TRUE(samePixels(first->mat(), firstPixels)) << "the first frame was written over";
        EXPECT_TRUE(samePixels(held->mat(), heldPixels)) << "a held frame was written over";
        EXPECT_EQ(frames.frame(11), frames.frame(11)) << "the same frame is the same picture";
        held.reset();
        // Back to the start: the decoder goes round again and gives the same pixels.
        EXPECT_TRUE(samePixels(frames.frame(1)->mat(), heldPixels));
    }
}

// What a frame placed by the gravity shows in bounds of `width` × `height` points at `scale` whose
// origin is `inset` points into a black picture `inset` points larger on every side: the frame
// scaled to its placed rectangle's pixels, cut to the bounds.
cv::Mat expectedPicture(const img::Bitmap& frame, double width, double height, double scale, double inset,
                        ui::ContentsGravity gravity) {
    const core::Rect2D placed =
        placedRect({double(frame.width()), double(frame.height())}, {{inset, inset}, {width, height}}, gravity);
    const auto px = [scale](double v) { return static_cast<int>(std::lround(v * scale)); };
    const cv::Rect device(px(placed.minX()), px(placed.minY()), px(placed.maxX()) - px(placed.minX()),
                          px(placed.maxY()) - px(placed.minY()));
    cv::Mat scaled = frame.mat();
    if (device.size() != frame.mat().size()) {
        const bool shrinking = device.width < frame.width() && device.height < frame.height();
        cv::resize(frame.mat(), scaled, device.size(), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    }
    cv::Mat out(px(height + 2 * inset), px(width + 2 * inset), CV_8UC4, cv::Scalar(0, 0, 0, 255));
    const cv::Rect shown = device & cv::Rect(px(inset), px(inset), px(width), px(height));
    scaled(shown - device.tl()).copyTo(out(shown));
    return out;
}

// Frames are decoded at the size they are shown when that is smaller than the movie; a larger
// one is the compositor's to make, so they come at the movie's own size.
TEST(MovieFrames, FramesShownSmallerAreDecodedAtThatSizeAndLargerAtTheMoviesOwn) {
    const auto asset = openClip("landingLoopVideo.mp4");
    ASSERT_TRUE(asset);
    const auto natural = asset->naturalSize();
    const int width = static_cast<int>(natural.width), height = static_cast<int>(natural.height);
    struct Case {
        const char* what;
        std::optional<std::pair<int, int>> shown;
        cv::Size decoded;
    };
    const Case cases[] = {
        {"not shown yet", std::nullopt, {width, height}},
        {"smaller", std::pair{width / 2, height / 2}, {width / 2, height / 2}},
        {"larger", std::pair{width * 2, height * 2}, {width, height}},
        {"wider only", std::pair{width * 2, height / 2}, {width, height}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VideoFrameReader frames(asset);
        frames.setShownSize(c.shown);
        const auto frame = frames.frame(0);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->mat().size(), c.decoded);
    }
}

TEST(MovieFrames, APlayerLayerShowsItsFramePlacedByItsGravityAndCutToItsBounds) {
    core::ScopedManualClock clock;
    auto asset = openClip("splash_video_main.mp4");  // 360 × 780
    ASSERT_TRUE(asset);
    auto player = std::make_shared<Player>(std::make_shared<PlayerItem>(asset));
    const struct Case {
        const char* what;
        double width, height, scale;
        ui::ContentsGravity gravity;
    } cases[] = {
        {"the frame's own size", 360, 780, 1, ui::ContentsGravity::resizeAspectFill},
        {"filled and cut at the sides", 300, 300, 2, ui::ContentsGravity::resizeAspectFill},
        {"filled, shrunk and cut", 100, 60, 1, ui::ContentsGravity::resizeAspectFill},
        {"fitted with bars", 300, 300, 2, ui::ContentsGravity::resizeAspect},
        {"stretched", 200, 100, 3, ui::ContentsGravity::resize},
    };
    const double inset = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto layer = std::make_shared<PlayerLayer>();
        layer->setPlayer(player);
        layer->setVideoGravity(c.gravity);
        ui::View screen(core::Rect2D{{0, 0}, {c.width + 2 * inset, c.height + 2 * inset}});
        screen.addSubview(std::make_shared<ui::View>(core::Rect2D{{inset, inset}, {c.width, c.height}}, layer));
        const auto shown = ui::Compositor::render(screen, c.scale, true);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(samePixels(shown->mat(), expectedPicture(*player->currentItem()->frames().frame(0), c.width,
                                                             c.height, c.scale, inset, c.gravity)));
    }
}

TEST(MovieFrames, APlayingMovieRedrawnWhereItChangedEqualsWholeFrames) {
    core::ScopedManualClock clock;
    auto player = std::make_shared<Player>(std::make_shared<PlayerItem>(openClip("splash_video_main.mp4")));
    // A movie in a corner of a larger screen, so the redrawn region is part of the frame.
    const auto screenShowing = [&player] {
        auto layer = std::make_shared<PlayerLayer>();
        layer->setPlayer(player);
        layer->setVideoGravity(ui::ContentsGravity::resizeAspectFill);
        auto screen = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {200, 200}});
        screen->setBackgroundColor(ui::Color::white());
        screen->addSubview(std::make_shared<ui::View>(core::Rect2D{{20, 30}, {120, 90}}, layer));
        return std::make_pair(screen, layer);
    };
    const auto [screen, layer] = screenShowing();
    player->play();
    ui::FrameRenderer frames;
    // Enough frames that the pictures frames are decoded and scaled into are used again.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const img::Bitmap* redrawn = frames.render(*screen, 2);
        ASSERT_TRUE(redrawn);
        EXPECT_EQ(layer->displayedFrame(), i);
        // A screen drawn afresh, by a layer that has kept nothing of earlier frames.
        EXPECT_TRUE(samePixels(redrawn->mat(), ui::Compositor::render(*screenShowing().first, 2, true)->mat()));
        clock.clock().advance(1.0 / player->currentItem()->asset()->frameRate());
    }
}

}  // namespace
}  // namespace pellix::media
