// The filter display view as a framework target: frames reach its layer on the main queue.
#include <gtest/gtest.h>

#include "effects/ZVRFxlaneView.hpp"
#include "platform/filters/Adjustments.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "tests/effects/EffectsTestSupport.hpp"

namespace pellix {
namespace {

// Sends a still picture through the view, once behind a filter and once directly, and checks what
// its layer ends up holding. The layer's contents change only when the run loop is drained, so
// both tests call runUntilIdle() after processImage() before they expect a picture there.
TEST(ZVRFxlaneView, ShowsEachFrameStretchedOverItsBounds) {
    auto view = std::make_shared<ZVRFxlaneView>(core::Rect2D{{0, 0}, {30, 10}});
    EXPECT_TRUE(view->enabled);
    EXPECT_EQ(view->inputRotation(), filters::Rotation::none);
    EXPECT_EQ(view->backgroundColorComponents(), (std::array<float, 4>{1, 0, 0, 1}));
    const double scale = ui::Screen::main().scale();
    // The frame is in points: at a scale of 2, 30 by 10 becomes 60 by 20 pixels.
    EXPECT_EQ(view->sizeInPixels(), (core::Size2D{30 * scale, 10 * scale}));
    EXPECT_EQ(view->maximumOutputSize(), view->sizeInPixels());
    EXPECT_EQ(view->nextAvailableTextureIndex(), 0);

    auto rgb = std::make_shared<filters::RGBFilter>();
    // With red at 0, the source's BGRA pixel 50, 60, 70 must arrive as 50, 60, 0, which shows the
    // frame came through the filter.
    rgb->setRed(0);
    rgb->addTarget(view);
    auto source = filters::PictureSource::make(filters::test::solid(12, 12, {50, 60, 70, 255}));
    source->addTarget(rgb);
    source->processImage();
    EXPECT_EQ(view->layer().contents(), nullptr) << "shown on the main queue";
    core::RunLoop::runUntilIdle();
    const auto shown = view->layer().contents();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->size(), view->sizeInPixels());
    EXPECT_EQ(filters::test::pixel(*shown->pixels(), 0, 0), (cv::Vec4b{50, 60, 0, 255}));
    // The input keeps the frame's own square size, though the shown picture is three times as wide
    // as high.
    EXPECT_EQ(view->inputImageSize(), (core::Size2D{12, 12}));
}

TEST(ZVRFxlaneView, AViewWithoutAreaMakesItsFramebufferWithTheFirstFrameAfterGrowing) {
    auto view = std::make_shared<ZVRFxlaneView>();
    EXPECT_FALSE(view->hasDisplayFramebuffer());
    view->setFrame({{0, 0}, {8, 8}});
    auto source = filters::PictureSource::make(filters::test::solid(4, 4, {1, 2, 3, 255}));
    source->addTarget(view);
    source->processImage();
    // Checked before the run loop is drained, so the framebuffer can't depend on queued main-queue
    // work.
    EXPECT_TRUE(view->hasDisplayFramebuffer());
    core::RunLoop::runUntilIdle();
    EXPECT_NE(view->layer().contents(), nullptr);
}

}  // namespace
}  // namespace pellix
