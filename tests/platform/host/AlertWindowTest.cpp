#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/host/SdlHost.hpp"
#include "platform/ui/AlertController.hpp"
#include "tests/platform/host/SdlInput.hpp"
#include "tests/platform/host/TestScreen.hpp"
#include "tests/platform/host/VirtualDisplay.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;
using host::test::TestScreen;

namespace {

// An alert shown in a real desktop window: its button is clicked with the mouse, and the window
// shows what the headless host draws.
TEST(AlertWindow, ShowsAnAlertAndTakesAClickOnItsAction) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    TestScreen screen;
    auto sdl = std::make_unique<host::SdlHost>(ui::DeviceProfile::phone());
    auto opened = sdl->open("Pellix alert");
    if (!opened) GTEST_SKIP() << "skipped: " << opened.error();
    sdl->window().setRootViewController(screen.controller);
    sdl->setCapturesFrames(true);
    // Time on a clock of the test's own that starts at zero, so the animations it runs end long
    // before the time any later test starts from.
    auto clock = std::make_shared<core::ManualClock>(0);
    core::Clock::setCurrent(clock);
    struct Restore {
        ~Restore() { core::Clock::setCurrent(nullptr); }
    } restore;
    auto turns = [&](int n) {
        for (int i = 0; i < n; ++i) {
            clock->advance(0.05);
            sdl->runOnce(0.02);
        }
    };
    turns(2);

    int settings = 0;
    auto alert = std::make_shared<ui::AlertController>(
        "Permission Denied!", "Pellix does not have access to Photo Library. Open Settings and enable access. Thank you.",
        ui::AlertControllerStyle::alert);
    alert->addAction({"Cancel", ui::AlertActionStyle::cancel, nullptr});
    alert->addAction({"Settings", ui::AlertActionStyle::defaultStyle, [&](const ui::AlertAction&) { ++settings; }});
    screen.controller->present(alert, false);
    turns(3);
    const img::Bitmap shown = sdl->capturedFrame();
    ASSERT_FALSE(shown.empty());
    img::Image::make(shown)->writePNG(test::outputPath("sdl-alert.png"));

    // The alert's card is light where it stands.
    const double scale = sdl->renderScale();
    const auto centre = shown.mat().at<cv::Vec4b>(static_cast<int>(422 * scale), static_cast<int>(195 * scale));
    EXPECT_GT(centre[0] + centre[1] + centre[2], 3 * 150);

    // A click on "Settings" dismisses the alert and runs its handler.
    const auto* button = alert->buttonForAction(1);
    ASSERT_TRUE(button);
    const auto b = button->frame();
    const auto at = button->superview()->convertPointTo({b.midX(), b.midY()}, nullptr);
    host::test::pushClick(*sdl, at);
    ASSERT_TRUE(core::RunLoop::runUntil([&] {
        turns(1);
        return settings == 1;
    }, 10));
    EXPECT_FALSE(screen.controller->presentedViewController());
    sdl.reset();
}

}  // namespace
