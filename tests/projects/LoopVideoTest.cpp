/*
 * Checks how a looping video fits its frame, plays, stops and resumes, and what is left when its
 * clip cannot be decoded. The tests with a player run on a manual clock: running the loop for half
 * a second moves playback on by as much, so positions can be compared with numbers. The row tests
 * start from laidOutRow, which lays the row out and drains the queued set-up first. Stopping
 * rewinds a video and keeps it stopped, whereas the background only pauses it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/Bundle.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/Application.hpp"
#include "projects/LoopVideoCellNib.hpp"
#include "projects/LoopVideoPlayer.hpp"
#include "tests/projects/ProjectTestSupport.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;

void expectRect(const core::Rect2D& actual, const core::Rect2D& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 0.01);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 0.01);
    EXPECT_NEAR(actual.size.width, expected.size.width, 0.01);
    EXPECT_NEAR(actual.size.height, expected.size.height, 0.01);
}

TEST(LoopVideoPlayerFramesTest, TheFitIsTurnedIntoAFillCentredOnTheRectangle) {
    const core::Rect2D square{{0, 0}, {375, 375}};
    struct Case {
        const char* name;
        core::Size2D video;
        core::Rect2D fitted, filled;
    };
    // The short side of a fit is 210.94 and the long side of a fill 666.67. For 16:9 the fit
    // therefore starts at y 82.03, and the fill at x -145.83, so that equal parts overhang left
    // and right.
    const double flat = 375.0 * 9 / 16, wide = 375.0 * 16 / 9;
    const std::vector<Case> cases = {
        {"16:9", {16, 9}, {{0, (375 - flat) / 2}, {375, flat}}, {{-(wide - 375) / 2, 0}, {wide, 375}}},
        {"9:16", {9, 16}, {{(375 - flat) / 2, 0}, {flat, 375}}, {{0, -(wide - 375) / 2}, {375, wide}}},
        {"same shape", {200, 200}, square, square},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(LoopVideoPlayer::fittedFrame(c.video, square), c.fitted);
        expectRect(LoopVideoPlayer::playerFrame(c.video, square), c.filled);
    }
}

class LoopVideoTest : public ::testing::Test {
protected:
    // A video row of 375 points laid out, its set-up run.
    std::shared_ptr<LoopVideoCellNib> laidOutRow() {
        auto row = LoopVideoCellNib::create({{0, 0}, {375, 375}});
        row->layoutIfNeeded();
        core::RunLoop::runUntilIdle();
        return row;
    }
    // Built before a test's body and destroyed after it, so the rows and players a test makes live
    // wholly under the manual clock.
    core::ScopedManualClock clock_;
};

TEST_F(LoopVideoTest, TheLandingVideoIsSetUpOnceLoopsAndRewindsWhenStopped) {
    auto row = laidOutRow();
    ASSERT_TRUE(row->isInitialized());
    const auto player = row->loopVideoPlayer().playerView();
    ASSERT_TRUE(player && player->qPlayer()) << "the landing clip is generated with the build";
    EXPECT_TRUE(row->loopVideoPlayer().imgViewThumb()->image()) << "the still stands under the video";
    expectRect(player->frame(), row->loopVideoPlayer().bounds());
    EXPECT_TRUE(player->playerIsPlaying());

    const double duration = player->avPlayerItem()->duration();
    // Half a second past the end, a looped clip stands near 0.5, inside the window of 0.3 to 1.0
    // checked below.
    core::RunLoop::runFor(duration + 0.5);
    EXPECT_TRUE(player->playerIsPlaying());
    const double looped = player->qPlayer()->currentTime();
    EXPECT_GT(looped, 0.3);
    EXPECT_LT(looped, 1.0) << "back near the start after the clip's end";

    // Marking the layout stale makes the next call lay out again; set-up must not run twice, or
    // the pointer held in player would no longer be the row's.
    row->setNeedsLayout();
    row->layoutIfNeeded();
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(row->loopVideoPlayer().playerView(), player) << "a later layout keeps the player";

    row->stopLoopVideo();  // its screen went under another
    EXPECT_FALSE(player->playerIsPlaying());
    EXPECT_EQ(player->qPlayer()->currentTime(), 0);
    core::RunLoop::runFor(1);
    EXPECT_EQ(player->qPlayer()->currentTime(), 0);
    auto& centre = core::NotificationCenter::defaultCenter();
    // The pair stands for leaving the app and returning. Becoming active may resume a video that
    // the background paused, but not one stopped through stopLoopVideo.
    centre.post(ui::applicationDidEnterBackgroundNotification);
    centre.post(ui::applicationDidBecomeActiveNotification);
    EXPECT_FALSE(player->playerIsPlaying()) << "a video stopped under another screen stays stopped";

    row->playLoopVideo();  // its screen is back
    core::RunLoop::runFor(0.5);
    // Unlike a stop, this keeps the position: 0.5 s played, 2 s that do not count, then another
    // 0.5 s give 1.0.
    centre.post(ui::applicationDidEnterBackgroundNotification);
    EXPECT_FALSE(player->playerIsPlaying()) << "minimised, the video pauses";
    core::RunLoop::runFor(2);
    EXPECT_NEAR(player->qPlayer()->currentTime(), 0.5, 0.05);
    centre.post(ui::applicationDidBecomeActiveNotification);
    EXPECT_TRUE(player->playerIsPlaying()) << "coming back to the app plays again";
    core::RunLoop::runFor(0.5);
    EXPECT_NEAR(player->qPlayer()->currentTime(), 1.0, 0.05) << "from where it paused";
}

TEST_F(LoopVideoTest, AClipThatCannotBeDecodedLeavesTheStill) {
    test::TempRoot root;
    const fs::path broken = root.path() / "broken.mp4";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // player is given the file.
    std::ofstream(broken) << "not a movie at all";
    auto video = std::make_shared<LoopVideoPlayer>(core::Rect2D{{0, 0}, {200, 200}});
    video->imgThumb = test::solidPicture(20, 20, {0, 128, 255});
    video->urlVideo = broken;
    video->videoSize = core::Size2D{200, 200};
    video->setupPlayer();
    video->setPlaying(true);
    core::RunLoop::runFor(0.5);
    ASSERT_TRUE(video->imgViewThumb());
    EXPECT_EQ(video->imgViewThumb()->image(), video->imgThumb);
    EXPECT_FALSE(video->imgViewThumb()->isHidden());
    // The player view exists even for an undecodable clip, so the failure shows in its not playing
    // although setPlaying(true) was called.
    ASSERT_TRUE(video->playerView());
    EXPECT_FALSE(video->playerView()->playerIsPlaying());
}

// Keeps every reported type in order, so comparing the whole list also catches a press reported
// twice.
struct ChosenFeatures : FeaturesNibDelegate {
    void featureSelected(const FeatureModel& model) override { chosen.push_back(model.type); }
    std::vector<FeatureType> chosen;
};

TEST_F(LoopVideoTest, TheEditPhotoButtonReportsItsEntryAndKeepsItsShapeWhenStretched) {
    auto row = laidOutRow();
    auto listener = std::make_shared<ChosenFeatures>();
    row->editPhotoBtn().sendActions(ui::controlTouchUpInside);
    EXPECT_TRUE(listener->chosen.empty()) << "no delegate, nothing to tell";
    row->delegate = listener;
    row->editPhotoBtn().sendActions(ui::controlTouchUpInside);
    EXPECT_EQ(listener->chosen, std::vector<FeatureType>{FeatureType::editPhoto});

    row->applyStretch(1.5);
    EXPECT_EQ(row->loopVideoContainer().transform(), core::Affine::scale(1.5, 1));
    EXPECT_EQ(row->editPhotoBtn().transform(), core::Affine::scale(1, 1 / 1.5));
}

}  // namespace
}  // namespace pellix
