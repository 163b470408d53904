// `pellix` in a desktop window (under Xvfb when there is no display), used with the desktop's
// habits: the wheel scrolls the home list, the tutorial list and the accessories' pages, Escape
// leaves every sheet, screen, ad and the editor it reaches, the picker's path is edited with the
// keyboard, and the window is resized with the screen scaled to fit. Every input goes through the
// window by position; each screen is written as a PNG under the build folder.
#include <SDL.h>

#include <cmath>
#include <filesystem>

#include "app/SettingsTableView.hpp"
#include "app/SettingsViewController.hpp"
#include "app/VQTutorialViewController.hpp"
#include "panels/ZVRArtWorkViewController.hpp"
#include "platform/host/HostWindow.hpp"
#include "platform/host/SdlHost.hpp"
#include "tests/app/AppWindowFixture.hpp"
#include "tests/platform/host/SdlInput.hpp"
#include "tests/projects/HomeTestSupport.hpp"

namespace pellix {
namespace {

core::Point2D windowCentreOf(const ui::View& view) {
    return view.convertPointTo({view.bounds().midX(), view.bounds().midY()}, nullptr);
}

class DesktopInput : public test::AppWindowFixture {
protected:
    void TearDown() override {
        sdl.reset();
        AppWindowFixture::TearDown();
    }
    // The app in a window, on the home screen once the launch has ended; false when there is no
    // window to be had.
    bool start() {
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        sdl = std::make_unique<host::SdlHost>(ui::DeviceProfile::phone());
        if (!sdl->open("Pellix desktop input test")) return false;
        sdl->setCapturesFrames(true);
        if (!sdl->window().rootViewController()) delegate->applicationDidFinishLaunching(ui::Application::shared());
        navigation = std::dynamic_pointer_cast<ui::NavigationController>(sdl->window().rootViewController());
        settle();
        home = navigation ? std::dynamic_pointer_cast<AllProjectViewController>(navigation->topViewController()->shared_from_this())
                          : nullptr;
        for (int i = 0; i < 1200 && home && home->videoLaunchScreenVC; ++i) turn();
        settle();
        return true;
    }
    void turn() {
        clock.clock().advance(1.0 / 60);
        sdl->runOnce(0);
    }
    // Handles what is queued, then turns until nothing moves.
    void settle() {
        for (int i = 0; i < 600; ++i) {
            turn();
            if (i > 0 && !host::frameNeeded()) return;
        }
    }
    void shot(const std::string& name) {
        settle();
        const auto written = img::Image::make(img::Bitmap(sdl->capturedFrame().mat().clone()))
                                 ->writePNG(test::outputPath("desktop-input/" + name + ".png"));
        EXPECT_TRUE(written.ok()) << written.error();
    }
    void click(const ui::View& view) {
        host::test::pushClick(*sdl, windowCentreOf(view));
        settle();
    }
    void press(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
        host::test::pushKey(*sdl, key, false, modifiers);
        settle();
    }
    void wheel(core::Point2D at, float notches) {
        host::test::pushWheel(*sdl, at, notches);
        settle();
    }

    std::shared_ptr<AppDelegate> delegate;
    std::unique_ptr<host::SdlHost> sdl;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<AllProjectViewController> home;
};

TEST_F(DesktopInput, TheWheelScrollsEscapeLeavesAndAResizedWindowTakesClicksWhereTheScreenIsShown) {
    // A project, so the home list runs past the window for the wheel to scroll it.
    test::storedProject({40, 160, 40});
    if (!start()) GTEST_SKIP() << "skipped: no window";
    ASSERT_TRUE(home);
    ASSERT_FALSE(home->videoLaunchScreenVC) << "the launch did not end";
    auto landing = std::dynamic_pointer_cast<ui::ScrollView>(home->landingCV->view());
    ASSERT_TRUE(landing);

    // Over the looping video at the top of the home list: away from the user to the list's top,
    // towards the user, then back a notch.
    const core::Rect2D list = landing->convertRectTo(landing->bounds(), nullptr);
    const core::Point2D overVideo{list.midX(), list.minY() + 80};
    wheel(overVideo, 5);
    EXPECT_DOUBLE_EQ(landing->contentOffset().y, 0);
    wheel(overVideo, -3);
    EXPECT_DOUBLE_EQ(landing->contentOffset().y, 3 * ui::ScrollView::wheelStep);
    wheel(overVideo, 1);
    EXPECT_DOUBLE_EQ(landing->contentOffset().y, 2 * ui::ScrollView::wheelStep);
    shot("1-home-scrolled");
    // Over Start New, which is no list and does not zoom, the wheel presses nothing.
    wheel(windowCentreOf(home->btnStartNew()), -1);
    EXPECT_FALSE(home->presentedViewController()) << "the wheel pressed Start New";

    // The start-new sheet, left by Escape as by its Cancel.
    click(home->btnStartNew());
    ASSERT_TRUE(std::dynamic_pointer_cast<ui::AlertController>(home->presentedViewController()));
    shot("2-sheet");
    press(SDLK_ESCAPE);
    EXPECT_FALSE(home->presentedViewController()) << "Escape closes the sheet";

    // The menu's tutorial list: the wheel scrolls it, Escape closes it, then the menu.
    click(home->btnSettings());
    const auto menu = std::dynamic_pointer_cast<ui::NavigationController>(home->presentedViewController());
    ASSERT_TRUE(menu);
    auto settings = std::dynamic_pointer_cast<SettingsViewController>(menu->topViewController()->shared_from_this());
    ASSERT_TRUE(settings);
    const core::Rect2D row = settings->settingsTableView->rectForRow({0, 0});
    host::test::pushClick(*sdl, settings->settingsTableView->convertPointTo({row.midX(), row.midY()}, nullptr));
    settle();
    auto tutorials = std::dynamic_pointer_cast<VQTutorialViewController>(settings->presentedViewController());
    ASSERT_TRUE(tutorials) << "Tutorial opens the tutorial list";
    ui::CollectionView& cards = *tutorials->colViewTutorial;
    const double before = cards.contentOffset().y;
    wheel(windowCentreOf(cards), -2);
    EXPECT_DOUBLE_EQ(cards.contentOffset().y, before + 2 * ui::ScrollView::wheelStep);
    shot("3-tutorials-scrolled");
    press(SDLK_ESCAPE);
    EXPECT_FALSE(settings->presentedViewController()) << "Escape closes the tutorial list";
    press(SDLK_ESCAPE);
    EXPECT_FALSE(home->presentedViewController()) << "and then the menu";

    // The picker: its path typed over with the keyboard, then left by Escape as by Cancel.
    const std::filesystem::path other = root_.path() / "Other photos";
    std::filesystem::create_directories(other);
    for (const char* photo : {"closeup-hair.jpg", "bald-collage.jpg"})
        std::filesystem::copy_file(test::dataPath("faces") / photo, other / photo);
    click(home->btnStartNew());
    auto sheet = std::dynamic_pointer_cast<ui::AlertController>(home->presentedViewController());
    ASSERT_TRUE(sheet);
    click(*sheet->buttonForAction(0));  // "Edit"
    auto picker = std::dynamic_pointer_cast<media::ImagePickerController>(home->presentedViewController());
    ASSERT_TRUE(picker && picker->folderRow());
    ASSERT_GT(picker->assets().size(), 2u);
    click(picker->folderRow()->field());
    press(SDLK_a, KMOD_LCTRL);
    host::test::pushText(*sdl, other.string() + "/x");
    press(SDLK_BACKSPACE);
    press(SDLK_BACKSPACE);
    shot("4-picker-path-typed");
    press(SDLK_RETURN);
    EXPECT_EQ(picker->folderRow()->problem(), "");
    EXPECT_EQ(picker->assets().size(), 2u) << "the typed folder is listed";
    press(SDLK_ESCAPE);
    EXPECT_FALSE(home->presentedViewController()) << "Escape cancels the picker";
    EXPECT_EQ(navigation->viewControllers().size(), 2u);

    // The accessories: a sideways wheel turns their pages, the tab following; Escape closes them.
    click(home->btnStartNew());
    sheet = std::dynamic_pointer_cast<ui::AlertController>(home->presentedViewController());
    ASSERT_TRUE(sheet);
    click(*sheet->buttonForAction(3));  // "Apply Accessories"
    ASSERT_EQ(navigation->viewControllers().size(), 3u);
    auto browser = std::dynamic_pointer_cast<accessories::ZVRArtWorkViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(browser);
    ui::ScrollView& pages = *browser->scViewArtworksContainer;
    const double page = pages.bounds().width();
    ASSERT_TRUE(core::RunLoop::runUntil(
        [&] {
            turn();
            return pages.contentSize().width > page;
        },
        30))
        << "the accessory packs did not come";
    host::test::pushWheel(*sdl, windowCentreOf(pages), 1, false, true);
    settle();
    EXPECT_DOUBLE_EQ(pages.contentOffset().x, page);
    EXPECT_EQ(browser->iSelectedCategory, 1) << "the second tab is chosen";
    shot("5-accessories-second-page");
    press(SDLK_ESCAPE);
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "Escape closes the accessories";

    // A photo picked: the create-new ad over the editor, then the editor, each left by Escape.
    click(home->btnStartNew());
    sheet = std::dynamic_pointer_cast<ui::AlertController>(home->presentedViewController());
    ASSERT_TRUE(sheet);
    click(*sheet->buttonForAction(0));  // "Edit"
    picker = std::dynamic_pointer_cast<media::ImagePickerController>(home->presentedViewController());
    ASSERT_TRUE(picker);
    ASSERT_FALSE(picker->assets().empty());
    click(*picker->grid()->cellForItem({0, 0}));
    // Decoding and finding the faces take real time on other threads.
    ASSERT_TRUE(core::RunLoop::runUntil(
        [&] {
            clock.clock().advance(0.05);
            sdl->runOnce(0.01);
            return navigation->viewControllers().size() == 3 && !home->presentedViewController();
        },
        300));
    settle();
    if (test::AppShellFixture::interstitialOnScreen()) {
        shot("6-ad");
        press(SDLK_ESCAPE);
        EXPECT_FALSE(test::AppShellFixture::interstitialOnScreen()) << "Escape closes the ad";
    }
    ASSERT_TRUE(core::RunLoop::runUntil([] { return !LoadingHud::sharedEXT()->isShown(); }, 300));
    shot("7-editor");
    press(SDLK_ESCAPE);
    ASSERT_TRUE(core::RunLoop::runUntil(
        [&] {
            turn();
            return navigation->viewControllers().size() == 2;
        },
        60))
        << "Escape leaves the editor as Back does";
    shot("8-home-again");
    test::settlePictureWrites();
    ASSERT_TRUE(ProjectManager::shared().allProjets());
    EXPECT_EQ(ProjectManager::shared().allProjets()->size(), 2u) << "the project is kept beside the stored one";

    // The window made larger and of another shape, as a window manager's maximise does: the phone
    // screen fills its height, centred, and a click on Start New where it is shown opens the sheet.
    SDL_Window* window = SDL_GetWindowFromID(sdl->windowId());
    ASSERT_TRUE(window);
    SDL_SetWindowSize(window, 1000, 900);
    const double scale = 900.0 / 844;
    for (int i = 0; i < 500 && std::abs(sdl->renderScale() - scale) > 1e-9; ++i) sdl->runOnce(0.01);
    ASSERT_NEAR(sdl->renderScale(), scale, 1e-9) << "the window system kept another size";
    shot("9-home-maximised");
    EXPECT_GT(sdl->letterbox().left, 200) << "centred between bars";
    click(home->btnStartNew());
    ASSERT_TRUE(std::dynamic_pointer_cast<ui::AlertController>(home->presentedViewController()))
        << "the click reached Start New";
    shot("10-sheet-maximised");
    press(SDLK_ESCAPE);
    EXPECT_FALSE(home->presentedViewController());
}


}  // namespace
}  // namespace pellix
