// The canvas host in a desktop window (under Xvfb when there is no display): the window shows the
// sample portrait as the headless host draws it.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/core/Bundle.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/host/SdlHost.hpp"
#include "tests/canvas/CanvasHostTestSupport.hpp"
#include "tests/platform/host/SdlInput.hpp"
#include "tests/platform/host/VirtualDisplay.hpp"

// The X and SDL libraries keep some allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11\nleak:libxcb\nleak:libdbus\nleak:libSDL2\n";
}

using namespace pellix;
using core::Rect2D;

namespace {

// The host over a window of the profile's screen, below its top bar, with the portrait loaded.
std::shared_ptr<GLCanvasContainerView> hostIn(ui::Window& window, const img::ImagePtr& picture) {
    const ui::DeviceProfile& profile = ui::Device::current().profile();
    const Rect2D frame{{0, profile.safeAreaInsets.top + 44}, {profile.screenSize.width, 600}};
    auto host = GLCanvasContainerView::loadFromNib(frame);
    host->setEditingImage(picture, nullptr, true);
    host->setScrollViewFrame({{0, 0}, frame.size});
    window.addSubview(host);
    return host;
}

class CanvasHostWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
        // Plain software drawing: comparable pixels, and no GPU driver in the test process.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        saved = ui::Device::current().profile();
        sdl = std::make_unique<host::SdlHost>(ui::DeviceProfile::phone());
        auto opened = sdl->open("Pellix canvas host test");
        if (!opened) GTEST_SKIP() << "skipped: " << opened.error();
        sdl->setCapturesFrames(true);
    }
    void TearDown() override {
        sdl.reset();
        ui::Device::current().applyProfile(saved);
    }
    void turns(int n) {
        for (int i = 0; i < n; ++i) sdl->runOnce(0.02);
    }

    host::test::VirtualDisplay display;
    test::ScopedRecordingAccessories recording;
    ui::DeviceProfile saved;
    std::unique_ptr<host::SdlHost> sdl;
};

}  // namespace

TEST_F(CanvasHostWindow, ShowsTheSamplePortraitAsTheHeadlessHostDrawsIt) {
    const auto portrait = test::bundledImage("sample-portrait.png");
    ASSERT_NE(portrait, nullptr);
    auto shownHost = hostIn(sdl->window(), portrait);
    turns(4);
    ASSERT_GT(sdl->framesDrawn(), 0);
    ASSERT_TRUE(shownHost->canvas().hasPicture());
    const img::Bitmap shown = sdl->capturedFrame();
    ASSERT_FALSE(shown.empty());
    img::Image::make(shown)->writePNG(test::outputPath("sdl-canvas-host.png"));

    host::HeadlessHost headless(ui::DeviceProfile::phone());
    auto twin = hostIn(headless.window(), portrait);
    const img::Bitmap expected = headless.renderFrame(sdl->renderScale());
    host::test::expectSameFrame(expected, shown);
    // The portrait itself is there: its middle is not the backdrop.
    const Rect2D picture = shownHost->subViewsContainerView->convertRectTo(shownHost->subViewsContainerView->bounds(), nullptr);
    const double scale = sdl->renderScale();
    const std::uint8_t* middle = shown.row(int(picture.midY() * scale)) + 4 * int(picture.midX() * scale);
    EXPECT_NE(middle[0], 0xDA);
}
