// The launch video screen on its own: the main clip under its still, the loop prepared during it
// and faded into at its end, the owner told once, and clips that cannot play.
#include <gtest/gtest.h>

#include <fstream>

#include "app/VideoLaunchScreenVC.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;

// The owner, noting when it heard of the clip's end.
struct LaunchOwner : ViewControllerProtocol {
    // Noting the clock time rather than counting lets the tests check both how often the owner was
    // told and at which moment.
    void playerReachEnd() override { ends.push_back(core::Clock::current().now()); }
    std::vector<double> ends;
};

// Each test calls show() and then moves time with step(), which turns the run loop under the
// manual clock, so the screen's timers and players go on only as far as the test says. The owner's
// list of end times is what most checks read.
class LaunchScreen : public ::testing::Test {
protected:
    // The delegate is set before the window shows the screen, so an end reported at once, as with
    // a clip that cannot play, still reaches the owner.
    void show(LaunchClips clips) {
        screen = std::make_shared<VideoLaunchScreenVC>(std::move(clips));
        screen->viewCtrlDelegate = owner;
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        shownAt = clock.clock().now();
    }
    void step(double seconds) { core::RunLoop::runFor(seconds); }
    // The screen's members are weak: lock() gives null once the player is gone, so tests that run
    // past the fade or a removal check for that before using it.
    std::shared_ptr<ZVRBasePlayerView> mainPlayer() const { return screen->videoPlayerMain.lock(); }
    std::shared_ptr<ZVRBasePlayerView> loopPlayer() const { return screen->videoPlayerLoop.lock(); }
    double loopTime() const { return loopPlayer()->getCurrentTime(); }

    // Members are destroyed in reverse order, so the clock, declared first, outlives the screen,
    // the window and the owner.
    core::ScopedManualClock clock;
    test::TempRoot folders;
    std::shared_ptr<ui::Window> window = ui::test::makeWindow(360, 780);
    std::shared_ptr<LaunchOwner> owner = std::make_shared<LaunchOwner>();
    std::shared_ptr<VideoLaunchScreenVC> screen;
    double shownAt = 0;
};

TEST_F(LaunchScreen, TheMainClipPlaysOnceUnderItsStillThenFadesIntoTheLoop) {
    const auto clips = LaunchClips::bundled();
    ASSERT_TRUE(clips.firstFrame) << "the still is generated with the clips";
    show(clips);
    const auto still = screen->imgVideoFirstFrame.lock();
    ASSERT_TRUE(still && mainPlayer() && loopPlayer());
    // The flag is set while the launch screen is up; RemovedPlayersTellNothingMore checks that it
    // is cleared when the window lets the screen go.
    EXPECT_TRUE(core::UserDefaults::standard().boolForKey(AnimatedLaunchScreen::statusBarKey));
    EXPECT_FALSE(still->isHidden());
    EXPECT_FALSE(mainPlayer()->isHidden());
    EXPECT_TRUE(mainPlayer()->isPlayerActive);
    EXPECT_TRUE(loopPlayer()->isHidden());

    step(0.5);
    EXPECT_TRUE(still->isHidden()) << "the still goes once the clip plays";
    EXPECT_FALSE(screen->boolLoopPlayerInitiated);
    // The steps add up: 0.5 s is before the loop's preparation at 1.5 s, 1.7 s is after it but
    // before the clip's end, and the next step reaches 2.1 s, just past the end at 2 s.
    step(1.2);
    EXPECT_TRUE(screen->boolLoopPlayerInitiated) << "the loop is prepared 1.5 s into the main clip";
    EXPECT_FALSE(loopPlayer()->isPlayerActive) << "and waits";
    EXPECT_TRUE(owner->ends.empty());

    step(0.4);  // the main clip lasts 2 s
    ASSERT_EQ(owner->ends.size(), 1u);
    EXPECT_NEAR(owner->ends[0] - shownAt, 2.0, 0.1);
    EXPECT_FALSE(loopPlayer()->isHidden());
    step(VideoLaunchScreenVC::mainFadeSeconds + 0.1);
    // Both outcomes count as faded out: the player released, or kept but hidden.
    EXPECT_TRUE(mainPlayer() == nullptr || mainPlayer()->isHidden()) << "the main clip has faded out";
    EXPECT_TRUE(loopPlayer()->isPlayerActive);

    const double length = loopPlayer()->getAVPlayerItem()->duration();
    // More than a full length passes, so the clip's end falls within this step. A loop that
    // stopped there would no longer be active, and one that did not start over could not show a
    // time below its length.
    step(length + 1);
    EXPECT_TRUE(loopPlayer()->isPlayerActive) << "the loop starts over";
    EXPECT_LT(loopTime(), length);
    EXPECT_EQ(owner->ends.size(), 1u) << "the owner hears of the main clip only";
}

TEST_F(LaunchScreen, APadPlaysThePadClipsAndAPhoneThePhoneClips) {
    struct Case {
        ui::UserInterfaceIdiom idiom;
        const char *main, *loop;
    } cases[] = {{ui::UserInterfaceIdiom::phone, "splash_video_main.mp4", "splash_video_loop.mp4"},
                 {ui::UserInterfaceIdiom::pad, "splash_video_main_ipad.mp4", "splash_video_loop_ipad.mp4"}};
    // The device is shared by the whole process, so its idiom is saved here and put back at the
    // end. The checks in the loop are EXPECTs, which do not leave the test early and so cannot
    // skip that.
    auto& device = ui::Device::current();
    const auto idiom = device.userInterfaceIdiom();
    for (const auto& c : cases) {
        device.setUserInterfaceIdiom(c.idiom);
        const auto clips = LaunchClips::bundled();
        EXPECT_EQ(clips.main.filename(), c.main);
        EXPECT_EQ(clips.loop.filename(), c.loop);
        EXPECT_TRUE(fs::exists(clips.main) && fs::exists(clips.loop)) << "the bundle holds them";
    }
    device.setUserInterfaceIdiom(idiom);
}

TEST_F(LaunchScreen, AMainClipThatCannotPlayCountsAsEndedAndTheLoopStillShows) {
    struct Case {
        const char* what;
        std::string bytes;  // none: no file
    };
    // Empty bytes mean that no file is written, so the first path leads nowhere; the second file
    // exists but holds plain text.
    const Case cases[] = {{"missing", ""}, {"not a movie", "this is not a movie at all"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        owner->ends.clear();
        const fs::path file = folders.path() / (std::string(c.what) + ".mp4");
        if (!c.bytes.empty()) std::ofstream(file) << c.bytes;
        auto clips = LaunchClips::bundled();
        // Only the main clip is replaced; the loop and the still stay the bundle's, so the loop
        // can still be checked afterwards.
        clips.main = file;
        show(clips);
        step(0.1);
        ASSERT_EQ(owner->ends.size(), 1u) << "the owner goes on at once";
        step(VideoLaunchScreenVC::mainFadeSeconds + 0.1);
        EXPECT_TRUE(loopPlayer()->isPlayerActive);
        EXPECT_TRUE(screen->imgVideoFirstFrame.lock()->isHidden());
    }
}

TEST_F(LaunchScreen, AMainClipThatNeverEndsIsTakenAsEndedSoonAfterItsLength) {
    show(LaunchClips::bundled());
    const double length = mainPlayer()->getAVPlayerItem()->duration();
    // The app loses the user's attention at once: the players pause, the clip stands still.
    ui::Application::shared().becomeActive();
    // Leaving the active state pauses the clip just after it was shown, so its own end cannot come
    // and only the safety time-out can tell the owner.
    ui::Application::shared().resignActive();
    EXPECT_FALSE(mainPlayer()->isPlayerActive);
    // The two steps stand on either side of the time-out: 0.2 s before length plus margin nothing
    // has been told, 0.2 s after it the owner has heard once.
    step(length + VideoLaunchScreenVC::endSafetyMargin - 0.2);
    EXPECT_TRUE(owner->ends.empty());
    step(0.4);
    EXPECT_EQ(owner->ends.size(), 1u);
    // The application is shared too, so it is left active for the tests that follow.
    ui::Application::shared().becomeActive();
}

TEST_F(LaunchScreen, LosingTheUsersAttentionPausesBehindAFrameGrabAndReturningResumes) {
    show(LaunchClips::bundled());
    auto& app = ui::Application::shared();
    app.becomeActive();
    step(0.5);
    app.resignActive();
    EXPECT_FALSE(mainPlayer()->isPlayerActive);
    ASSERT_TRUE(mainPlayer()->imgViewPlayerCurrentFrame());
    EXPECT_TRUE(mainPlayer()->imgViewPlayerCurrentFrame()->superview()) << "a grab of the frame covers the clip";
    const double at = mainPlayer()->getCurrentTime();
    step(1);
    EXPECT_DOUBLE_EQ(mainPlayer()->getCurrentTime(), at);
    app.becomeActive();
    EXPECT_TRUE(mainPlayer()->isPlayerActive);
    EXPECT_FALSE(mainPlayer()->imgViewPlayerCurrentFrame()->superview());
    // With the 0.5 s played before the pause this makes 2.5 s of playing, past the 2 s clip's end;
    // the second spent paused does not count.
    step(2);
    EXPECT_EQ(owner->ends.size(), 1u);
}

TEST_F(LaunchScreen, RemovedPlayersTellNothingMore) {
    show(LaunchClips::bundled());
    step(0.5);
    screen->removePlayers();
    EXPECT_FALSE(screen->imgVideoFirstFrame.lock() && screen->imgVideoFirstFrame.lock()->superview());
    step(10);
    EXPECT_TRUE(owner->ends.empty()) << "neither the clip's end nor the safety time-out reaches the owner";
    // Taking the screen out of the window, not removePlayers(), is what the status bar flag is
    // checked after.
    window->setRootViewController(nullptr);
    EXPECT_FALSE(core::UserDefaults::standard().boolForKey(AnimatedLaunchScreen::statusBarKey));
}

TEST_F(LaunchScreen, CoveredBeforeItsClipEndsItStopsAndTheOwnerGoesOnOnce) {
    show(LaunchClips::bundled());
    step(0.5);
    window->setRootViewController(std::make_shared<ui::ViewController>());  // another screen over it
    // The owner is told during the change of root itself, before any step; the 10 s below then
    // show that the clip's end does not tell it a second time.
    EXPECT_EQ(owner->ends.size(), 1u);
    EXPECT_FALSE(mainPlayer() && mainPlayer()->player()) << "the clip no longer plays";
    step(10);
    EXPECT_EQ(owner->ends.size(), 1u);
}

}  // namespace
}  // namespace pellix
