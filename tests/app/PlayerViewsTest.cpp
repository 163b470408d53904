// The video views of the tutorial cards and the launch screen: their time labels, progress bar,
// ready fade and overlay, frame grabs, and what they do at the end of a clip.
#include <gtest/gtest.h>

#include <cmath>

#include "app/ZVRBasePlayerView.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/media/VideoAsset.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;

fs::path clip() {
    const auto file = core::Bundle::path("splash_video_main.mp4");
    EXPECT_TRUE(file) << "the clips are generated with the build";
    return file.value_or("");
}

struct Owner : ViewControllerProtocol {
    void playerReachEnd() override { calls.push_back("end"); }
    void actionForPlayerReachEnd(ZVRBasePlayerView&) override { calls.push_back("action"); }
    void updateRequiredThingsForPlayerProgressTime(double seconds, ZVRBasePlayerView&) override { progress = seconds; }
    std::vector<std::string> calls;
    double progress = -1;
};

TEST(ZVTimeLabelTest, ShowsMinutesAndSecondsThenHours) {
    const std::pair<int, const char*> cases[] = {
        {0, "00:00"}, {59, "00:59"}, {3599, "59:59"}, {3600, "01:00:00"}, {3725, "01:02:05"}, {36000, "10:00:00"}};
    for (const auto& [seconds, text] : cases) {
        ZVTimeLabel label;
        label.updateTimeLabel(seconds);
        EXPECT_EQ(label.text(), text) << seconds;
    }
}

class PlayerViewsTest : public ::testing::Test {
protected:
    core::ScopedManualClock clock;
    std::shared_ptr<ui::View> screen = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {400, 400}});

    template <class View>
    std::shared_ptr<View> made() {
        auto view = std::make_shared<View>(core::Rect2D{{0, 0}, {200, 300}});
        screen->addSubview(view);
        return view;
    }
};

TEST_F(PlayerViewsTest, TheOverlayFadesOnceTheItemIsReadyAndANewItemStartsOver) {
    auto view = made<ZVRBasePlayerView>();
    ASSERT_TRUE(view->createPlayerWithURL(clip(), true));
    view->setCurrentPlayerSnapshot(img::Image::make(img::Bitmap(20, 30)));
    ASSERT_TRUE(view->imgViewPlayerSnapshot() && view->imgViewPlayerSnapshot()->superview() == screen.get());
    EXPECT_FALSE(view->getIsPLayerItemReadyForPlay());
    core::RunLoop::runFor(0.3);
    EXPECT_LT(view->imgViewPlayerSnapshot()->alpha(), 1) << "fading";
    EXPECT_NE(view->imgViewPlayerSnapshot()->superview(), nullptr);
    core::RunLoop::runFor(0.3);
    EXPECT_TRUE(view->getIsPLayerItemReadyForPlay());
    EXPECT_EQ(view->imgViewPlayerSnapshot()->superview(), nullptr);

    ASSERT_TRUE(view->createPlayerWithURL(clip(), true));
    EXPECT_FALSE(view->getIsPLayerItemReadyForPlay()) << "a new item is not ready yet";
    view->setCurrentPlayerSnapshot(img::Image::make(img::Bitmap(20, 30)));
    core::RunLoop::runFor(0.6);
    EXPECT_TRUE(view->getIsPLayerItemReadyForPlay()) << "and fades again";
    EXPECT_EQ(view->imgViewPlayerSnapshot()->superview(), nullptr);
}

TEST_F(PlayerViewsTest, PlayingWhenReadyStartsTheClipAndProgressReachesTheOwner) {
    auto view = made<ZVRBasePlayerView>();
    auto owner = std::make_shared<Owner>();
    view->viewCtrlDelegate = owner;
    auto start = std::make_shared<ZVTimeLabel>(), end = std::make_shared<ZVTimeLabel>();
    view->lblSeekTimeStart = start;
    view->lblSeekTimeEnd = end;
    ASSERT_TRUE(view->createPlayerWithURL(clip(), true));
    view->makePlayerActiveWhenPlayerItemReadyForPlay();
    core::RunLoop::runFor(1.6);
    EXPECT_TRUE(view->isPlayerActive);
    const double played = view->getCurrentTime();
    EXPECT_GT(played, 0.9);
    EXPECT_LT(played, 1.6) << "played from the moment it was ready";
    EXPECT_NEAR(owner->progress, played, 0.1);
    EXPECT_EQ(start->text(), ZVTimeLabel::timeText(static_cast<int>(owner->progress)));
    EXPECT_EQ(end->text(), "00:02");
}

TEST_F(PlayerViewsTest, TheProgressBarFillsByTheTimePlayedAndStaysWithoutADuration) {
    auto view = made<ZVRBasePlayerView>();
    auto track = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {200, 4}});
    auto filled = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {7, 4}});
    view->progressBackgroundView = track;
    view->progressForgroundView = filled;
    view->updateProgressWithCurrentTime(0, 0);
    EXPECT_EQ(filled->frame().width(), 7) << "no duration yet: unchanged";
    view->updateProgressWithCurrentTime(5, 10);
    EXPECT_DOUBLE_EQ(filled->frame().width(), 100);
    view->updateProgressWithCurrentTime(10, 10);
    EXPECT_DOUBLE_EQ(filled->frame().width(), 200);
    EXPECT_EQ(filled->layer().opacity(), 1);
}

// At the end the full view pauses on the last frame or rewinds before it tells its owner; the
// card's view rewinds and shows its play button.
TEST_F(PlayerViewsTest, TheEndOfAClipPausesOrRewindsThenTellsTheOwner) {
    struct Case {
        const char* what;
        bool card;
        bool pauseAtEnd;
        bool onLastFrame;
        std::vector<std::string> calls;
    };
    const Case cases[] = {{"pause at the end", false, true, true, {"end", "action"}},
                          {"rewind at the end", false, false, false, {"end", "action"}},
                          {"a card's view", true, false, false, {"end"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<ZVRBasePlayerView> view = c.card ? std::static_pointer_cast<ZVRBasePlayerView>(made<PlayerView>())
                                                          : made<ZVRBasePlayerView>();
        auto owner = std::make_shared<Owner>();
        auto button = std::make_shared<ui::Button>();
        view->viewCtrlDelegate = owner;
        view->playButton = button;
        view->boolShouldPauseAtEnd = c.pauseAtEnd;
        ASSERT_TRUE(view->createPlayerWithURL(clip(), true));
        view->play();
        EXPECT_EQ(button->isHidden(), c.card) << "the card's button hides while playing";
        core::RunLoop::runFor(2.5);
        EXPECT_EQ(owner->calls, c.calls);
        EXPECT_FALSE(view->isPlayerActive);
        EXPECT_NEAR(view->getCurrentTime(), c.onLastFrame ? view->getAVPlayerItem()->duration() : 0, 1e-6);
        EXPECT_FALSE(button->isHidden());
    }
}

TEST_F(PlayerViewsTest, OnlyAnAssetBuiltPlayerGivesFrameGrabs) {
    auto view = made<ZVRBasePlayerView>();
    ASSERT_TRUE(view->createPlayerWithURL(clip(), true));
    EXPECT_EQ(view->getAVPlayerScreenshot(), nullptr);
    const auto asset = media::VideoAsset::open(clip());
    ASSERT_TRUE(asset);
    view->setupWith(asset.value(), true);
    const auto grab = view->getAVPlayerScreenshot();
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->pixelWidth(), static_cast<int>(asset.value()->naturalSize().width));
    view->enableCurrenPlayerScreenShot(true);
    ASSERT_TRUE(view->imgViewPlayerCurrentFrame());
    EXPECT_EQ(view->imgViewPlayerCurrentFrame()->superview(), view.get());
    view->enableCurrenPlayerScreenShot(false);
    EXPECT_EQ(view->imgViewPlayerCurrentFrame()->superview(), nullptr);
}

TEST_F(PlayerViewsTest, TapsToggleUnlessTheyAreSwitchedOff) {
    auto view = made<ZVRBasePlayerView>();
    ASSERT_TRUE(view->createPlayerWithURL(clip(), true));
    view->tapDetected();
    EXPECT_TRUE(view->isPlayerActive);
    view->tapDetected();
    EXPECT_FALSE(view->isPlayerActive);
    view->boolDisableUserInteraction = true;
    view->tapDetected();
    EXPECT_FALSE(view->isPlayerActive);
}

TEST_F(PlayerViewsTest, AFileThatCannotPlayLeavesNoPlayer) {
    auto view = made<ZVRBasePlayerView>();
    const auto built = view->createPlayerWithURL("/nonexistent/movie.mov", true);
    EXPECT_FALSE(built);
    EXPECT_EQ(view->player(), nullptr);
    view->play();  // harmless
    EXPECT_EQ(view->getCurrentTime(), 0);
}

}  // namespace
}  // namespace pellix
