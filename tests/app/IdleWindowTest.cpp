// The app left alone in its window (under Xvfb when there is no display) draws what changes and
// nothing else: the home screen's video once a movie frame, decoded at the size it is shown at;
// nothing at all while minimised, when the video does not play either; and nothing in an editor
// nobody touches, even after a minimise and restore, which wakes no video hidden beneath it. A
// video out of sight (scrolled away, under another screen or an ad) is not decoded, and its loop
// stands still until it is seen again; the tutorial list decodes only the card that plays.
#include "app/HomeLanding.hpp"
#include "app/SettingsTableView.hpp"
#include "app/SettingsViewController.hpp"
#include "app/VQTutorialColViewCell.hpp"
#include "app/VQTutorialViewController.hpp"
#include "foundation/ZVRPlayerLooper.hpp"
#include "projects/LoopVideoCellNib.hpp"
#include "projects/LoopVideoPlayer.hpp"
#include "services/AppOpenAdManager.hpp"
#include "tests/app/AppRun.hpp"
#include "tests/app/AppWindowFixture.hpp"
#include "tests/app/TutorialContent.hpp"
#include "tests/projects/HomeTestSupport.hpp"

namespace pellix {
namespace {

class IdleWindow : public test::AppWindowFixture {
protected:
    static ZVRPlayerLooper& homeVideo(const test::AppRun& run) {
        auto& landing = dynamic_cast<HomeLandingList&>(*run.home()->landingCV);
        auto& row = dynamic_cast<LoopVideoCellNib&>(*landing.list().panelsToBeLoaded().front());
        return *row.loopVideoPlayer().playerView();
    }
    // Turns at the host's pace for seconds of clock; the frames the window drew meanwhile.
    static int framesOver(test::AppRun& run, double seconds) {
        const int before = run.host().framesDrawn();
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) run.turn();
        return run.host().framesDrawn() - before;
    }
    // Whether, some turn within seconds of clock, nothing is due on the main queue for a second:
    // a timer that ticks keeps something due within every second, while a one-off deadline (the
    // launch's wait for the remote configuration) comes and goes wherever the clock stands by then.
    bool restsASecond(test::AppRun& run, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (core::DispatchQueue::main().nextDueTime() - clock.clock().now() > 1.0) return true;
            run.turn();
        }
        return false;
    }
    // Whether the video's timers tick: its layers' looks at the player, its progress reports.
    static bool ticks(const ZVRPlayerLooper& video) {
        return video.pLayer()->isWatching() || video.playerLayer().isWatching() || video.hasProgressTimer();
    }
    // A full-screen ad on top, if any: closed by a click on its button.
    static void closeAds(test::AppRun& run) {
        for (int i = 0; i < 2; ++i) {
            auto ad = std::dynamic_pointer_cast<ads::HouseAdViewController>(run.navigation().presentedViewController());
            if (!ad) ad = test::AppShellFixture::interstitialOnScreen();
            if (ad) run.click(*ad->closeButton());
        }
    }
};

TEST_F(IdleWindow, TheHomeVideoIsDrawnOnceAFrameAtItsSizeAndMinimisedNothingPlaysOrIsDrawn) {
    // Three lines of projects: the list is long enough for a drag to take the video out of sight.
    for (int n = 0; n < 7; ++n) test::storedProject({40, 160, 40});
    test::AppRun run(clock);
    if (auto started = run.start(); !started) GTEST_SKIP() << "skipped: " << started.error();
    ZVRPlayerLooper& video = homeVideo(run);
    ASSERT_TRUE(video.playerIsPlaying());
    const double frameRate = video.avPlayerItem()->asset()->frameRate();
    const int drawn = framesOver(run, 2);
    EXPECT_GT(drawn, 0) << "the playing video is drawn";
    EXPECT_LE(drawn, 2 * frameRate + 2) << "more frames than the movie has in that time";
    // Decoded at the size shown, so the frame is placed as it is, with no scaling where it is drawn.
    auto& frames = video.avPlayerItem()->frames();
    ASSERT_TRUE(frames.shownSize());
    const auto shown = frames.frameAt(video.qPlayer()->currentTime());
    ASSERT_TRUE(shown);
    EXPECT_EQ(std::pair(shown->width(), shown->height()), *frames.shownSize());
    const double scale = run.host().renderScale();
    const core::Rect2D onScreen = video.convertRectTo(video.bounds(), nullptr);
    EXPECT_NEAR(shown->height(), onScreen.height() * scale, 1.0) << "the video fills its row's height";

    // Scrolled out of sight, the playing video changes nothing the window shows: nothing is drawn,
    // decoded or ticks, and its loop stands still.
    auto& list = dynamic_cast<HomeLandingList&>(*run.home()->landingCV).list();
    const core::Rect2D body = list.convertRectTo(list.bounds(), nullptr);
    run.drag({body.midX(), body.maxY() - 20}, {body.midX(), body.minY() + 20});
    run.settle();
    ASSERT_TRUE(!video.window() || video.convertRectTo(video.bounds(), nullptr).maxY() <= body.minY())
        << "the drag did not scroll the video away";
    framesOver(run, 0.2);  // the last frame that showed it
    EXPECT_TRUE(video.playerIsPlaying());
    const long long decoded = frames.decodedFrames();
    const double stoodAt = video.qPlayer()->currentTime();
    EXPECT_EQ(framesOver(run, 2), 0) << "a video out of sight is drawn";
    EXPECT_EQ(frames.decodedFrames(), decoded) << "a video out of sight is decoded";
    EXPECT_EQ(video.qPlayer()->currentTime(), stoodAt) << "the loop goes on out of sight";
    EXPECT_FALSE(ticks(video)) << "a video out of sight ticks";

    // The app-open ad a restore shows covers the video: it is decoded once the ad is closed.
    auto& appOpenAds = AppOpenAdManager::shared();
    if (!appOpenAds.hasAd()) appOpenAds.loadAd();
    ASSERT_TRUE(run.settleUntil([&] { return appOpenAds.hasAd(); }, 30)) << "no app-open ad loaded";
    run.windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_FALSE(video.playerIsPlaying()) << "a minimised window's video pauses";
    list.setContentOffset({0, 0});  // what changes while minimised shows when the window comes back
    EXPECT_EQ(framesOver(run, 3), 0) << "a minimised window is drawn";

    run.windowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(video.playerIsPlaying()) << "the video the user sees plays again";
    const auto appOpenAd = [&] {
        return std::dynamic_pointer_cast<ads::HouseAdViewController>(run.navigation().presentedViewController());
    };
    ASSERT_TRUE(run.settleUntil([&] { return appOpenAd() != nullptr; }, 30)) << "no app-open ad came";
    run.settle();
    const long long underTheAd = frames.decodedFrames();
    framesOver(run, 1);
    EXPECT_EQ(frames.decodedFrames(), underTheAd) << "the video under the ad is decoded";
    run.click(*appOpenAd()->closeButton());
    EXPECT_GT(framesOver(run, 1), 0);
    EXPECT_GT(frames.decodedFrames(), underTheAd) << "the video seen again is not decoded";
}

// The settings over the home screen, and the tutorial list over them, cover its video: none of its
// frames is decoded and its loop stands still, while the tutorial list decodes the card that plays
// and no other. Back home, the video is decoded again.
TEST_F(IdleWindow, UnderOtherScreensTheHomeVideoRestsAndTheTutorialListDecodesOnlyThePlayingCard) {
    test::AppRun run(clock);
    if (auto started = run.start(); !started) GTEST_SKIP() << "skipped: " << started.error();
    ZVRPlayerLooper& video = homeVideo(run);
    auto& homeFrames = video.avPlayerItem()->frames();

    run.click(run.home()->btnSettings());
    const auto menu = std::dynamic_pointer_cast<ui::NavigationController>(run.home()->presentedViewController());
    ASSERT_TRUE(menu) << "the menu opens the settings";
    auto settings = std::dynamic_pointer_cast<SettingsViewController>(menu->topViewController()->shared_from_this());
    ASSERT_TRUE(settings);
    framesOver(run, 0.2);  // the frame that covered it
    EXPECT_TRUE(video.playerIsPlaying());
    const long long decoded = homeFrames.decodedFrames();
    const double stoodAt = video.qPlayer()->currentTime();
    EXPECT_EQ(framesOver(run, 2), 0) << "settings at rest are drawn again";
    EXPECT_EQ(homeFrames.decodedFrames(), decoded) << "the video under the settings is decoded";
    EXPECT_EQ(video.qPlayer()->currentTime(), stoodAt);
    EXPECT_FALSE(ticks(video)) << "the video under the settings ticks";

    test::TutorialContent content;  // the tutorials' movies, downloaded into this test's folders
    const SettingsTableView& table = *settings->settingsTableView;
    const core::Rect2D tutorialRow = table.rectForRow({0, 0});
    run.clickAt(table.convertPointTo({tutorialRow.midX(), tutorialRow.midY()}, nullptr));
    const auto tutorials = std::dynamic_pointer_cast<VQTutorialViewController>(settings->presentedViewController());
    ASSERT_TRUE(tutorials) << "the Tutorial row opens the tutorial list";
    VQTutorialColView& list = *tutorials->colViewTutorial;
    const auto card = [&](int row) { return std::static_pointer_cast<VQTutorialColViewCell>(list.cellForItem({0, row})); };
    std::shared_ptr<VQTutorialColViewCell> playing;
    const auto middleCardPlays = [&] {
        return run.settleUntil([&] {
            const auto row = list.centredRow();
            playing = row ? card(*row) : nullptr;
            return playing && playing->playerView->isPlayerActive;
        }, 60);
    };
    ASSERT_TRUE(middleCardPlays()) << "the middle card does not play";
    // The wheel brings the next card to the middle, which plays in its turn.
    const int first = *list.centredRow();
    const core::Rect2D shown = list.convertRectTo(list.bounds(), nullptr);
    for (int notch = 0; notch < 40 && list.centredRow() == first; ++notch) run.wheel({shown.midX(), shown.midY()}, -1);
    ASSERT_EQ(list.centredRow(), first + 1) << "the wheel did not bring the next card to the middle";
    ASSERT_TRUE(middleCardPlays()) << "the next card does not play";
    framesOver(run, 0.2);
    // Every card in the list with a movie, and what it has decoded so far.
    std::vector<std::pair<std::shared_ptr<VQTutorialColViewCell>, long long>> cards;
    for (int row = 0; row < list.numberOfItemsInSection(list, 0); ++row)
        if (const auto shown = card(row); shown && shown->playerView->getAVPlayerItem())
            cards.emplace_back(shown, shown->playerView->getAVPlayerItem()->frames().decodedFrames());
    ASSERT_GE(cards.size(), 2u) << "the card that played first keeps its movie";
    EXPECT_GT(framesOver(run, 2), 0) << "the playing card is drawn";
    for (const auto& [shown, before] : cards) {
        const long long now = shown->playerView->getAVPlayerItem()->frames().decodedFrames();
        if (shown == playing)
            EXPECT_GT(now, before) << "the playing card is not decoded";
        else
            EXPECT_EQ(now, before) << "a card that does not play is decoded";
    }
    EXPECT_EQ(homeFrames.decodedFrames(), decoded) << "the home video under the tutorials is decoded";

    run.press(SDLK_ESCAPE);
    run.press(SDLK_ESCAPE);
    ASSERT_FALSE(run.home()->presentedViewController()) << "Escape twice returns to the home screen";
    EXPECT_GT(framesOver(run, 1), 0);
    EXPECT_GT(homeFrames.decodedFrames(), decoded) << "the video seen again is not decoded";
}

TEST_F(IdleWindow, AnEditorNobodyTouchesDrawsNothingBeforeOrAfterAMinimise) {
    test::AppRun run(clock);
    if (auto started = run.start(); !started) GTEST_SKIP() << "skipped: " << started.error();
    ASSERT_NO_FATAL_FAILURE(run.openEditorOn("closeup-hair.jpg"));
    closeAds(run);
    framesOver(run, 2);  // what the editor still loads (its banner) comes in
    run.settle();
    ZVRPlayerLooper& hiddenVideo = homeVideo(run);

    EXPECT_FALSE(host::frameNeeded());
    EXPECT_EQ(framesOver(run, 3), 0) << "an editor left alone is drawn again";
    // Nor does anything wake it: no timer ticks, the hidden video's included.
    EXPECT_TRUE(restsASecond(run, 3)) << "something ticks in an idle editor";

    run.windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    run.windowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(hiddenVideo.playerIsPlaying()) << "the home screen's video plays under the editor";
    // The return's app-open ad, if one comes, comes with the activation's answers.
    const auto answered = test::sentThroughGlobalQueue();
    ASSERT_TRUE(run.settleUntil([&] { return *answered; }));
    closeAds(run);
    framesOver(run, 2);
    run.settle();
    EXPECT_FALSE(hiddenVideo.playerIsPlaying());
    EXPECT_EQ(framesOver(run, 3), 0) << "an editor left alone is drawn again after a restore";
}

}  // namespace
}  // namespace pellix
