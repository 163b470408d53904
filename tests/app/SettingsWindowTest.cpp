// The settings screen in a desktop window (under Xvfb when there is no display), walked through as
// a new user would: home, the menu, then every row in turn. Each screen is written as a PNG under
// the build folder. Pages go to a stand-in browser and mail to the outbox.
#include <SDL.h>

#include <filesystem>

#include "app/SettingsTableView.hpp"
#include "app/SettingsViewController.hpp"
#include "app/VQTutorialViewController.hpp"
#include "platform/core/Paths.hpp"
#include "platform/host/HostWindow.hpp"
#include "platform/host/SdlHost.hpp"
#include "platform/media/URLOpener.hpp"
#include "tests/app/AppShellFixture.hpp"
#include "tests/app/NoMailProgram.hpp"
#include "tests/platform/host/SdlInput.hpp"
#include "tests/platform/host/VirtualDisplay.hpp"

namespace pellix {
namespace {

class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::reopenStore();
        ProjectManager::shared().setProjects({});
        AppDelegate::registerStoryboards();
        for (const char* scheme : {"http", "https"})
            media::URLOpener::shared().setHandler(scheme, [this](const std::string& url) {
                pages.push_back(url);
                return true;
            });
    }
    void TearDown() override {
        sdl.reset();
        ui::Application::shared().setDelegate(nullptr);
        delegate.reset();
        for (const char* scheme : {"http", "https"}) media::URLOpener::shared().setHandler(scheme, nullptr);
        ProjectManager::shared().setProjects({});
        test::reopenStore();
    }
    // Draws until nothing moves, then writes what the window shows.
    void shot(const std::string& name) {
        for (int i = 0; i < 600; ++i) {
            clock.clock().advance(1.0 / 60);
            sdl->runOnce(0);
            if (i > 0 && !host::frameNeeded()) break;
        }
        const auto written = img::Image::make(img::Bitmap(sdl->capturedFrame().mat().clone()))->writePNG(test::outputPath("settings-window/" + name + ".png"));
        ASSERT_TRUE(written.ok()) << written.error();
    }
    void click(const ui::View& view) {
        host::test::pushClick(*sdl, view.convertPointTo({view.bounds().midX(), view.bounds().midY()}, nullptr));
    }
    void clickRow(SettingsViewController& settings, int section, int row) {
        auto& table = *settings.settingsTableView;
        const core::Rect2D r = table.rectForRow({section, row});
        host::test::pushClick(*sdl, table.convertPointTo({r.midX(), r.midY()}, nullptr));
    }

    host::test::VirtualDisplay display;
    test::TempRoot root;
    core::ScopedManualClock clock;
    test::NoMailProgram noMail;
    std::shared_ptr<AppDelegate> delegate;
    std::unique_ptr<host::SdlHost> sdl;
    std::vector<std::string> pages;
};

TEST_F(SettingsWindow, ANewUserOpensEveryRowFromTheHomeMenu) {
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    delegate = std::make_shared<AppDelegate>();
    ui::Application::shared().setDelegate(delegate);
    sdl = std::make_unique<host::SdlHost>(ui::DeviceProfile::phone());
    if (auto opened = sdl->open("Pellix settings test"); !opened) GTEST_SKIP() << "skipped: " << opened.error();
    sdl->setCapturesFrames(true);
    if (!sdl->window().rootViewController()) delegate->applicationDidFinishLaunching(ui::Application::shared());
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(sdl->window().rootViewController());
    ASSERT_TRUE(navigation);
    auto homeScreen = std::dynamic_pointer_cast<AllProjectViewController>(navigation->topViewController()->shared_from_this());
    ASSERT_TRUE(homeScreen);
    // The launch video comes first; the home screen is the user's once it has gone.
    for (int i = 0; i < 1200 && homeScreen->videoLaunchScreenVC; ++i) {
        clock.clock().advance(1.0 / 60);
        sdl->runOnce(0);
    }
    ASSERT_FALSE(homeScreen->videoLaunchScreenVC) << "the launch did not end";
    shot("1-home");

    click(homeScreen->btnSettings());
    shot("2-settings");
    const auto menu = std::dynamic_pointer_cast<ui::NavigationController>(homeScreen->presentedViewController());
    ASSERT_TRUE(menu);
    auto settings = std::dynamic_pointer_cast<SettingsViewController>(menu->topViewController()->shared_from_this());
    ASSERT_TRUE(settings);

    clickRow(*settings, 0, 0);
    shot("3-tutorial");
    auto tutorials = std::dynamic_pointer_cast<VQTutorialViewController>(settings->presentedViewController());
    ASSERT_TRUE(tutorials) << "Tutorial opens the tutorial list";
    tutorials->dismiss(false);
    shot("4-settings-again");

    struct PageRow {
        int section, row;
        const char* name;
    } pageRows[] = {{0, 1, "5-rate"}, {1, 1, "6-faq"}, {1, 2, "7-privacy"}, {1, 3, "8-terms"}};
    for (const auto& r : pageRows) {
        const auto before = pages.size();
        clickRow(*settings, r.section, r.row);
        shot(r.name);
        EXPECT_EQ(pages.size(), before + 1) << r.name << " opens its page";
        EXPECT_FALSE(settings->presentedViewController()) << r.name;
    }

    clickRow(*settings, 1, 0);
    ASSERT_TRUE(core::RunLoop::runUntil([&] {
        sdl->runOnce(0.01);
        return settings->presentedViewController() != nullptr;
    }, 60)) << "Contact Support says where the message went";
    shot("9-contact-support");
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(settings->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Message saved");
    click(*alert->buttonForAction(0));
    shot("10-settings-after-mail");
    EXPECT_FALSE(settings->presentedViewController());

    click(*settings->btnClose);
    shot("11-home-again");
    EXPECT_FALSE(homeScreen->presentedViewController()) << "Close returns to the home screen";
}

}  // namespace
}  // namespace pellix
