// The app left alone in its window (under Xvfb when there is no display) draws what changes and
// nothing else: the home screen's video once a movie frame, decoded at the size it is shown at;
// nothing at all while minimised, when the video does not play either; and nothing in an editor
// nobody touches, even after a minimise and restore, which wakes no video hidden beneath it.
#include "app/HomeLanding.hpp"
#include "foundation/ZVRPlayerLooper.hpp"
#include "projects/LoopVideoCellNib.hpp"
#include "projects/LoopVideoPlayer.hpp"
#include "tests/app/AppRun.hpp"
#include "tests/app/AppWindowFixture.hpp"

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

    // Scrolled out of sight, the playing video changes nothing the window shows: nothing is drawn.
    auto& list = dynamic_cast<HomeLandingList&>(*run.home()->landingCV).list();
    const core::Rect2D body = list.convertRectTo(list.bounds(), nullptr);
    run.drag({body.midX(), body.maxY() - 20}, {body.midX(), body.minY() + 20});
    run.settle();
    ASSERT_TRUE(!video.window() || video.convertRectTo(video.bounds(), nullptr).maxY() <= body.minY())
        << "the drag did not scroll the video away";
    EXPECT_TRUE(video.playerIsPlaying());
    EXPECT_EQ(framesOver(run, 2), 0) << "a video out of sight is drawn";

    run.windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_FALSE(video.playerIsPlaying()) << "a minimised window's video pauses";
    list.setContentOffset({0, 0});  // what changes while minimised shows when the window comes back
    EXPECT_EQ(framesOver(run, 3), 0) << "a minimised window is drawn";

    run.windowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(video.playerIsPlaying()) << "the video the user sees plays again";
    EXPECT_GT(framesOver(run, 1), 0);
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
    EXPECT_GT(core::DispatchQueue::main().nextDueTime() - clock.clock().now(), 1.0) << "something ticks in an idle editor";

    run.windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    run.windowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(hiddenVideo.playerIsPlaying()) << "the home screen's video plays under the editor";
    run.settleUntil([] { return false; }, 0.5);  // the return's app-open ad, if one comes
    closeAds(run);
    framesOver(run, 2);
    run.settle();
    EXPECT_FALSE(hiddenVideo.playerIsPlaying());
    EXPECT_EQ(framesOver(run, 3), 0) << "an editor left alone is drawn again after a restore";
}

}  // namespace
}  // namespace pellix
