// A project made in the desktop window (under Xvfb when there is no display) and reopened after the
// app was quit and started again, as a user would: start new, a real photo, a lip colour and a
// filter, back, quit; start, scroll to My Projects, open it. Each screen is written as a PNG
// under the build folder.
#include "app/HomeLanding.hpp"
#include "face/MaskManager.hpp"
#include "foundation/LoadingHud.hpp"
#include "platform/host/HostWindow.hpp"
#include "platform/host/SdlHost.hpp"
#include "platform/ui/ImageView.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/ProjectViewCell.hpp"
#include "platform/ads/HouseAdViewController.hpp"
#include "services/AppOpenAdManager.hpp"
#include "services/InterstitialManager.hpp"
#include "tests/app/AppRun.hpp"
#include "tests/app/AppWindowFixture.hpp"
#include "tests/app/EditorFixture.hpp"
#include "tests/editor/EditorTestSupport.hpp"
#include "tests/platform/host/SdlInput.hpp"

namespace pellix {
namespace {

class ReopenWindow : public test::AppWindowFixture {};

TEST_F(ReopenWindow, AnEditedPhotoComesBackPixelForPixelAfterTheAppIsStartedAgain) {
    std::filesystem::path editedFile;
    {
        test::AppRun run(clock);
        if (auto started = run.start(); !started) GTEST_SKIP() << "skipped: " << started.error();
        ASSERT_NO_FATAL_FAILURE(run.openEditorOn("closeup-hair.jpg"));
        // The create-new interstitial covers the editor until the user closes it.
        if (auto ad = test::AppShellFixture::interstitialOnScreen()) run.click(*ad->closeButton());
        auto editor = run.editor();
        MenuBar& menu = *editor->menuBar;

        // A lip colour: the Makeup tab, the lip tool on the face, a colour, done.
        run.click(*menu.featureCollection().cellForItem({0, FeatureIndex(FeatureIndex::Makeup).rawValue()}));
        if (editor->isFacePickerShown()) {
            const auto faces = editor->canvasView->faceRectsInSuperview();
            ASSERT_FALSE(faces.empty());
            run.clickAt({faces[0].midX(), faces[0].midY()});
        }
        const auto& tools = *menu.makeupToolCollection()->arrSecondaryMenuItem();
        for (std::size_t i = 0; i < tools.size(); ++i)
            if (tools[i]->type == std::optional<Tool>(Tool::Lip))
                run.click(*menu.makeupToolCollection()->cellForItem({0, static_cast<int>(i)}));
        run.waitForHud();
        menu.didSelectItem(Tool::Lip, PanelRecord::of(test::redLips()));
        run.settle();
        run.click(menu.btnDone());
        // A filter: the Filters tab, a filter, done.
        run.click(*menu.featureCollection().cellForItem({0, FeatureIndex(FeatureIndex::Filters).rawValue()}));
        menu.didSelectItem(Tool::Filters, PanelRecord::of(test::halfStrengthFilter()));
        run.settle();
        run.click(menu.btnDone());
        run.shot("reopen-1-edited.png");

        run.click(*editor->btnBack);
        ASSERT_TRUE(run.settleUntil([&] { return run.navigation().viewControllers().size() == 2; }));
        run.shot("reopen-2-home.png");
        const auto project = std::dynamic_pointer_cast<MakeupProject>(ProjectManager::shared().activeProject());
        ASSERT_TRUE(project);
        editedFile = project->editedImagePath();
    }
    ASSERT_TRUE(std::filesystem::exists(editedFile));
    auto stored = img::Image::load(editedFile);
    ASSERT_TRUE(stored);

    // A new start: nothing of the first run is in memory.
    test::reopenStore();
    ProjectManager::shared().setProjects({});
    MaskManager::shared().image = nullptr;
    {
        test::AppRun run(clock);
        ASSERT_TRUE(run.start());
        auto landing = std::dynamic_pointer_cast<HomeLandingList>(run.home()->landingCV);
        ASSERT_TRUE(landing);
        ASSERT_EQ(landing->list().getProjectsCV().arrDataSource().size(), 1u);
        auto& list = landing->list();
        list.setContentOffset({0, std::max(0.0, list.contentSize().height - list.bounds().height())});
        run.shot("reopen-3-home-restarted.png");
        auto cell = list.getProjectsCV().cellForItem(ui::IndexPath{0, 0});
        ASSERT_TRUE(cell);
        run.click(*cell);
        ASSERT_TRUE(run.settleUntil([&] { return run.editorShown(); })) << "the project did not open";
        run.shot("reopen-4-editor-again.png");
        const auto shown = run.editor()->canvasView->compareImageRef;
        ASSERT_TRUE(shown);
        EXPECT_TRUE(test::samePixels(*shown, *stored.value())) << "the editor shows the stored edit";
        EXPECT_TRUE(test::samePixels(*run.editor()->canvasView->currentImage(), *stored.value())) << "and so does its canvas";
    }
}

// From the second launch on, the launch interstitial covers the end of the launch video. In a new
// process it is presented as its load ends and only its screen holds it; still a click on its
// Close button ends it. A return to the app meanwhile brings no app-open ad over it, and a link
// the app was started with has opened its screen beneath.
TEST_F(ReopenWindow, TheSecondLaunchsAdClosesWithAClickOnItsButtonAndTheLinkWaitsBeneath) {
    {
        test::AppRun run(clock);
        if (auto started = run.start(); !started) GTEST_SKIP() << "skipped: " << started.error();
        EXPECT_FALSE(test::AppShellFixture::interstitialOnScreen()) << "the first launch shows no ad";
    }
    InterstitialManager::resetSharedInstanceForTesting();  // a new process: nothing preloaded or held
    test::AppRun run(clock);
    ASSERT_TRUE(run.start({{launchOptionsURLKey, "pellix://newcontent"}}, test::AppRun::LaunchAd::leftOpen));
    const auto launchAd = test::AppShellFixture::interstitialOnScreen();
    ASSERT_TRUE(launchAd) << "the second launch shows the launch interstitial";
    run.shot("second-launch-1-ad.png");

    // Minimised and restored: the app-open ad, loaded by then, does not come over the launch ad,
    // which stays the one ad on screen.
    auto& appOpenAds = AppOpenAdManager::shared();
    if (!appOpenAds.hasAd()) appOpenAds.loadAd();
    ASSERT_TRUE(run.settleUntil([&] { return appOpenAds.hasAd(); }, 30)) << "no app-open ad loaded";
    run.windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    run.windowEvent(SDL_WINDOWEVENT_RESTORED);
    const auto answered = test::sentThroughGlobalQueue();  // the return's tracking answer and its try
    ASSERT_TRUE(run.settleUntil([&] { return *answered; }));
    EXPECT_FALSE(run.navigation().presentedViewController()) << "an app-open ad came over the launch ad";
    ASSERT_EQ(ads::HouseAdViewController::shownIn(run.window()), launchAd) << "the launch ad is still there";
    run.shot("second-launch-2-restored.png");

    run.click(*launchAd->closeButton());
    EXPECT_FALSE(test::AppShellFixture::interstitialOnScreen()) << "a click on Close ends the launch ad";
    EXPECT_EQ(launchAd->view().window(), nullptr);
    EXPECT_EQ(run.navigation().viewControllers().size(), 3u) << "the link's screen waited beneath";
    run.shot("second-launch-3-link-screen.png");
}

// Minimised during the launch video of a later launch and restored: the app-open ad and the launch
// interstitial, both due, never share the screen; the one that finds the other on screen gives way,
// and closing the ad shown leaves the home screen.
TEST_F(ReopenWindow, AMinimiseDuringTheLaunchVideoShowsOneAdAtATime) {
    {
        test::AppRun run(clock);
        if (auto started = run.start(); !started) GTEST_SKIP() << "skipped: " << started.error();
    }
    InterstitialManager::resetSharedInstanceForTesting();  // a new process: nothing preloaded or held
    test::AppRun run(clock);
    ASSERT_TRUE(run.open());
    const auto adsOnScreen = [&] {
        int count = 0;
        for (const auto& view : run.window().subviews())
            count += dynamic_cast<ads::HouseAdViewController*>(view->viewController()) != nullptr;
        return count;
    };
    int most = 0;
    // Turns of the host, noting the most ads ever on screen at once, until the condition holds.
    const auto watchUntil = [&](const std::function<bool()>& done, double seconds) {
        return run.settleUntil([&] {
            most = std::max(most, adsOnScreen());
            return done();
        }, seconds);
    };
    const auto launchScreenShown = [&] { return run.home() && run.home()->videoLaunchScreenVC; };
    const double opened = clock.clock().now();
    watchUntil([&] { return clock.clock().now() - opened >= 0.9; }, 30);
    ASSERT_TRUE(launchScreenShown()) << "the launch video has ended already";
    run.sendWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    watchUntil([&] { return clock.clock().now() - opened >= 1.4; }, 30);
    run.sendWindowEvent(SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(watchUntil([&] { return !launchScreenShown(); }, 60)) << "the launch did not end";
    const double ended = clock.clock().now();
    watchUntil([&] { return clock.clock().now() - ended >= 5; }, 30);
    EXPECT_LE(most, 1) << "two full-screen ads at once";
    const auto shown = ads::HouseAdViewController::shownIn(run.window());
    ASSERT_TRUE(shown) << "neither ad came";
    run.shot("launch-minimised-1-ad.png");

    run.click(*shown->closeButton());
    watchUntil([&] { return clock.clock().now() - ended >= 10; }, 30);
    EXPECT_EQ(adsOnScreen(), 0) << "closing the ad brought another";
    EXPECT_LE(most, 1);
    run.shot("launch-minimised-2-home.png");
}

}  // namespace
}  // namespace pellix
