// `pellix` in a desktop window (under Xvfb when there is no display), used as a new user would:
// start new, the choice sheet, a real photo picked, the editor, back, and the project is kept.
// Each screen is written as a PNG under the build folder.
#include "platform/host/HostWindow.hpp"
#include "platform/host/SdlHost.hpp"
#include "tests/app/AppWindowFixture.hpp"
#include "tests/platform/host/SdlInput.hpp"

namespace pellix {
namespace {

core::Point2D centreOf(const ui::View& view) {
    return view.convertPointTo({view.bounds().midX(), view.bounds().midY()}, nullptr);
}

class AppWindow : public test::AppWindowFixture {};

TEST_F(AppWindow, ANewUserStartsNewPicksAPhotoEditsAndFindsTheProjectKept) {
    auto delegate = std::make_shared<AppDelegate>();
    ui::Application::shared().setDelegate(delegate);

    auto sdl = std::make_unique<host::SdlHost>(ui::DeviceProfile::phone());
    auto opened = sdl->open("Pellix app test");
    if (!opened) {
        ui::Application::shared().setDelegate(nullptr);
        GTEST_SKIP() << "skipped: " << opened.error();
    }
    sdl->setCapturesFrames(true);
    // An earlier test of this process may have launched the application already.
    if (!sdl->window().rootViewController()) delegate->applicationDidFinishLaunching(ui::Application::shared());
    const auto settle = [&] {
        for (int i = 0; i < 600; ++i) {
            clock.clock().advance(1.0 / 60);
            sdl->runOnce(0);
            if (i > 0 && !host::frameNeeded()) return;
        }
    };
    const auto shot = [&](const std::string& name) {
        settle();
        ASSERT_TRUE(img::Image::make(img::Bitmap(sdl->capturedFrame().mat().clone()))->writePNG(test::outputPath(name)));
    };
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(sdl->window().rootViewController());
    ASSERT_TRUE(navigation);
    settle();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto home = std::dynamic_pointer_cast<AllProjectViewController>(navigation->topViewController()->shared_from_this());
    ASSERT_TRUE(home);
    // The launch video comes first; the home screen is the user's once it has gone.
    for (int i = 0; i < 1200 && home->videoLaunchScreenVC; ++i) {
        clock.clock().advance(1.0 / 60);
        sdl->runOnce(0);
    }
    ASSERT_FALSE(home->videoLaunchScreenVC) << "the launch did not end";
    shot("app-window-1-home.png");

    host::test::pushClick(*sdl, centreOf(home->btnStartNew()));
    settle();
    auto sheet = std::dynamic_pointer_cast<ui::AlertController>(home->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->alertTitle(), "Chose Option");
    shot("app-window-2-sheet.png");

    host::test::pushClick(*sdl, centreOf(*sheet->buttonForAction(0)));  // "Edit"
    settle();
    auto picker = std::dynamic_pointer_cast<media::ImagePickerController>(home->presentedViewController());
    ASSERT_TRUE(picker);
    shot("app-window-3-picker.png");
    std::size_t photo = picker->assets().size();
    for (std::size_t i = 0; i < picker->assets().size(); ++i)
        if (picker->assets()[i].localIdentifier == "closeup-hair.jpg") photo = i;
    ASSERT_LT(photo, picker->assets().size());
    auto cell = picker->grid()->cellForItem({0, static_cast<int>(photo)});
    ASSERT_TRUE(cell);
    host::test::pushClick(*sdl, centreOf(*cell));

    // Decoding and finding the faces take real time on other threads.
    const bool editorOpened = core::RunLoop::runUntil(
        [&] {
            clock.clock().advance(0.05);
            sdl->runOnce(0.01);
            return navigation->viewControllers().size() == 3 && !home->presentedViewController();
        },
        300);
    ASSERT_TRUE(editorOpened);
    // The create-new interstitial, preloaded when the launch ended, covers the editor until closed.
    if (auto ad = test::AppShellFixture::interstitialOnScreen()) {
        shot("app-window-4-interstitial.png");
        host::test::pushClick(*sdl, centreOf(*ad->closeButton()));
        settle();
        ASSERT_FALSE(test::AppShellFixture::interstitialOnScreen());
    }
    auto editor = std::dynamic_pointer_cast<MakeupEditingViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->selectedSecondaryTool, "Retouch");
    shot("app-window-4-editor.png");

    host::test::pushClick(*sdl, centreOf(*editor->btnBack));
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "back on the home screen";
    shot("app-window-5-home-again.png");
    test::settlePictureWrites();
    test::reopenStore();
    auto stored = ProjectManager::shared().allProjets();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 1u);

    sdl.reset();
}

}  // namespace
}  // namespace pellix
