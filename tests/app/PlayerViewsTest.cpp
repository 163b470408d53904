// The video views of the tutorial cards and the launch screen: their time labels, progress bar,
// ready fade and overlay, frame grabs, and what they do at the end of a clip.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "app/ZVRBasePlayerView.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/media/VideoAsset.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/Timer.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;

// EXPECT is used because gtest's fatal ASSERT macros work only in functions returning void. When
// the clip is absent the test is marked failed and the caller goes on with an empty path. Several
// tests count on the clip's length: the end label must read "00:02", and a run of 2.5 seconds must
// pass its end.
fs::path clip() {
    const auto file = core::Bundle::path("splash_video_main.mp4");
    EXPECT_TRUE(file) << "the clips are generated with the build";
    return file.value_or("");
}

// Records what a view tells its owner, in order, so a test can compare the whole list and also
// catch a call too many. Progress is kept apart from the list: it is reported again and again
// during play and would bury the other entries.
struct Owner : ViewControllerProtocol {
    void playerReachEnd() override { calls.push_back("end"); }
    void actionForPlayerReachEnd(ZVRBasePlayerView&) override { calls.push_back("action"); }
    void appWillResignActive() override { calls.push_back("resign"); }
    void appDidBecomeActive() override { calls.push_back("active"); }
    void updateRequiredThingsForPlayerProgressTime(double seconds, ZVRBasePlayerView&) override { progress = seconds; }
    std::vector<std::string> calls;
    // Below any real time, so a view that never reports progress can't be mistaken for one that
    // reported 0.
    double progress = -1;
};

TEST(ZVTimeLabelTest, ShowsMinutesAndSecondsThenHours) {
    // The pairs sit on both sides of the change of format: 3599 is the last value without hours,
    // 3600 the first with them. 3725 is 1 * 3600 + 2 * 60 + 5, so each field gets a different
    // number and swapped fields would show.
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
    // Declared before the screen on purpose: members are built in this order and destroyed in
    // reverse, so the manual clock is in place before the first view exists and until the last is
    // gone.
    core::ScopedManualClock clock;
    std::shared_ptr<ui::View> screen = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {400, 400}});

    // Builds a view of the given class and puts it in the screen. The superview is needed, not
    // decoration: the snapshot overlay is placed in the player's superview, beside the player and
    // not inside it.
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
    // The two runs of 0.3 seconds bracket the fade: after the first the overlay is partly
    // transparent but still attached, after the second it is detached and the item counts as
    // ready.
    core::RunLoop::runFor(0.3);
    EXPECT_LT(view->imgViewPlayerSnapshot()->alpha(), 1) << "fading";
    EXPECT_NE(view->imgViewPlayerSnapshot()->superview(), nullptr);
    core::RunLoop::runFor(0.3);
    EXPECT_TRUE(view->getIsPLayerItemReadyForPlay());
    EXPECT_EQ(view->imgViewPlayerSnapshot()->superview(), nullptr);

    ASSERT_TRUE(view->createPlayerWithURL(clip(), true));
    EXPECT_FALSE(view->getIsPLayerItemReadyForPlay()) << "a new item is not ready yet";
    // The first overlay has already left the screen, so the second item gets a picture of its own
    // to fade.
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
    // Asks for playback before the item is ready, so the start is put off until then. That is why
    // 1.6 seconds of running may give less than 1.6 seconds of played time.
    view->makePlayerActiveWhenPlayerItemReadyForPlay();
    core::RunLoop::runFor(1.6);
    EXPECT_TRUE(view->isPlayerActive);
    const double played = view->getCurrentTime();
    EXPECT_GT(played, 0.9);
    EXPECT_LT(played, 1.6) << "played from the moment it was ready";
    // The owner holds the time of the last report, which may trail the player's current time a
    // little, hence the tolerance.
    EXPECT_NEAR(owner->progress, played, 0.1);
    // Compared with the reported time and not with the played one: the two may lie on either side
    // of a whole second, say 0.98 and 1.01, and would then give different texts. The cast drops
    // the fraction.
    EXPECT_EQ(start->text(), ZVTimeLabel::timeText(static_cast<int>(owner->progress)));
    EXPECT_EQ(end->text(), "00:02");
}

TEST_F(PlayerViewsTest, TheProgressBarFillsByTheTimePlayedAndStaysWithoutADuration) {
    auto view = made<ZVRBasePlayerView>();
    auto track = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {200, 4}});
    // The width of 7 differs from each width expected later, so an update that wrongly writes 0 or
    // the full width is noticed.
    auto filled = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {7, 4}});
    view->progressBackgroundView = track;
    view->progressForgroundView = filled;
    // With a duration of zero the share played would be 0 / 0, which is not a number and must not
    // reach the frame.
    view->updateProgressWithCurrentTime(0, 0);
    EXPECT_EQ(filled->frame().width(), 7) << "no duration yet: unchanged";
    // Half of the track: 5 / 10 * 200 = 100.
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
    // The card's view reports only "end"; the full view follows it with "action". The list
    // comparison fixes the order as well.
    const Case cases[] = {{"pause at the end", false, true, true, {"end", "action"}},
                          {"rewind at the end", false, false, false, {"end", "action"}},
                          {"a card's view", true, false, false, {"end"}}};
    // One label serves all the cases. The first leaves it at "00:02", so the "00:00" expected of
    // the second can't be a leftover: rewinding has to write it.
    auto start = std::make_shared<ZVTimeLabel>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cast to the base class gives both branches of the conditional the same pointer type.
        std::shared_ptr<ZVRBasePlayerView> view = c.card ? std::static_pointer_cast<ZVRBasePlayerView>(made<PlayerView>())
                                                          : made<ZVRBasePlayerView>();
        auto owner = std::make_shared<Owner>();
        auto button = std::make_shared<ui::Button>();
        view->viewCtrlDelegate = owner;
        view->playButton = button;
        view->boolShouldPauseAtEnd = c.pauseAtEnd;
        view->lblSeekTimeStart = start;
        ASSERT_TRUE(view->createPlayerWithURL(clip(), true));
        view->play();
        EXPECT_EQ(button->isHidden(), c.card) << "the card's button hides while playing";
        // Longer than the clip, so the end is reached and whatever the view does there is finished
        // before the checks.
        core::RunLoop::runFor(2.5);
        EXPECT_EQ(owner->calls, c.calls);
        EXPECT_FALSE(view->isPlayerActive);
        // The tolerance is far smaller than a frame: the pausing view must stand at the duration
        // itself, not at the last time it happened to look.
        EXPECT_NEAR(view->getCurrentTime(), c.onLastFrame ? view->getAVPlayerItem()->duration() : 0, 1e-6);
        EXPECT_EQ(start->text(), c.onLastFrame ? "00:02" : "00:00") << "the progress shows where it stands";
        // Says something new only for the card's view, whose button was hidden during play; the
        // full view never hid it.
        EXPECT_FALSE(button->isHidden());
    }
}

// A card's view with nothing showing its progress (no time labels or bars) does not look at its
// movie every frame: paused it has no timer at all, and playing it looks once, when the clip is due
// to end, which it still reaches, after a seek too. Given a label, it shows the time once a frame.
TEST_F(PlayerViewsTest, ACardsViewThatShowsNoProgressLooksOnlyForTheEnd) {
    // No label or bar is set at first, which is what puts the view into its sparse mode; the
    // second half of the test adds a label and expects the other mode.
    auto view = made<PlayerView>();
    auto owner = std::make_shared<Owner>();
    view->viewCtrlDelegate = owner;
    ASSERT_TRUE(view->createPlayerWithURL(clip(), true));
    EXPECT_FALSE(view->timeObserver()) << "a paused view that shows no progress has a timer";
    view->play();
    const double duration = view->getAVPlayerItem()->duration();
    ASSERT_TRUE(view->timeObserver());
    EXPECT_NEAR(view->timeObserver()->timeInterval(), duration, 1e-6) << "it looks only when the clip ends";
    // The timer has to be set anew by a seek. From the middle of the clip only half the duration
    // is left, and the old interval would find the end too late.
    view->seekTime(duration / 2);
    ASSERT_TRUE(view->timeObserver());
    EXPECT_NEAR(view->timeObserver()->timeInterval(), duration / 2, 1e-6) << "sought, it looks when the clip ends";
    // The extra 0.1 seconds carries the run past the moment the clip is due to end.
    core::RunLoop::runFor(duration / 2 + 0.1);
    EXPECT_EQ(owner->calls, std::vector<std::string>{"end"});
    EXPECT_FALSE(view->isPlayerActive);
    EXPECT_EQ(view->getCurrentTime(), 0) << "the card's view rewinds at the end";

    auto start = std::make_shared<ZVTimeLabel>();
    // Set while the view is stopped; the next play() must take the label into account and look
    // once a frame.
    view->lblSeekTimeStart = start;
    view->play();
    ASSERT_TRUE(view->timeObserver());
    EXPECT_NEAR(view->timeObserver()->timeInterval(), 1 / view->getAVPlayerItem()->asset()->frameRate(), 1e-9);
    // The clip was rewound at its end, so 1.1 seconds of play starts from 0 and gives "00:01".
    core::RunLoop::runFor(1.1);
    EXPECT_EQ(start->text(), "00:01");
}

TEST_F(PlayerViewsTest, OnlyAnAssetBuiltPlayerGivesFrameGrabs) {
    auto view = made<ZVRBasePlayerView>();
    ASSERT_TRUE(view->createPlayerWithURL(clip(), true));
    EXPECT_EQ(view->getAVPlayerScreenshot(), nullptr);
    const auto asset = media::VideoAsset::open(clip());
    ASSERT_TRUE(asset);
    // The same view is set up again, now from an asset, so the way the player was built is the
    // only difference between the two grabs.
    view->setupWith(asset.value(), true);
    const auto grab = view->getAVPlayerScreenshot();
    ASSERT_NE(grab, nullptr);
    // The grab is measured against the movie's natural width, not against the 200 of the view.
    EXPECT_EQ(grab->pixelWidth(), static_cast<int>(asset.value()->naturalSize().width));
    // The current frame's view goes inside the player view, unlike the snapshot overlay, which
    // goes beside it. Switching it off detaches it, but the getter still returns it.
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
    // Set while the clip is paused: a tap that still counted would start it, so staying inactive
    // shows that the tap was ignored.
    view->boolDisableUserInteraction = true;
    view->tapDetected();
    EXPECT_FALSE(view->isPlayerActive);
}

// The app resigning active pauses both views where they stand (the full one then tells its owner);
// becoming active again is the owner's to answer.
TEST_F(PlayerViewsTest, ResigningActivePausesBothViewsAndTheOwnersHearOfIt) {
    struct Case {
        const char* what;
        bool card;
        std::vector<std::string> calls;
    };
    // The card's view pauses too but does not pass "resign" on to its owner; both views pass on
    // "active".
    const Case cases[] = {{"the full view", false, {"resign", "active"}}, {"a card's view", true, {"active"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<ZVRBasePlayerView> view = c.card ? std::static_pointer_cast<ZVRBasePlayerView>(made<PlayerView>())
                                                          : made<ZVRBasePlayerView>();
        // A fresh owner for each case, since the view of the case before is still in the screen
        // and its calls must not mix with these.
        auto owner = std::make_shared<Owner>();
        view->viewCtrlDelegate = owner;
        ASSERT_TRUE(view->createPlayerWithURL(clip(), true));
        view->play();
        core::RunLoop::runFor(0.5);
        core::NotificationCenter::defaultCenter().post(ui::applicationWillResignActiveNotification);
        EXPECT_FALSE(view->isPlayerActive);
        const double stopped = view->getCurrentTime();
        // 0.5 seconds of play and this one together stay short of the clip's end, so a view that
        // went on playing would show a changed time and not a stop at the end.
        core::RunLoop::runFor(1);
        EXPECT_EQ(view->getCurrentTime(), stopped) << "the clip stands still while the app is away";
        core::NotificationCenter::defaultCenter().post(ui::applicationDidBecomeActiveNotification);
        EXPECT_EQ(owner->calls, c.calls);
        EXPECT_FALSE(view->isPlayerActive) << "the view does not go on by itself";
    }
}

// The snapshot overlay lies over the player in its superview, as large as fits, on black when
// there is no picture; the card's overlay turns a spinner.
TEST_F(PlayerViewsTest, TheSnapshotOverlayCoversThePlayerUntilTheItemIsReady) {
    struct Case {
        const char* what;
        bool card;
        bool given;  // a picture given, else a grab of a player without frame grabs
        ui::Color background;
        bool spinner;
    };
    const Case cases[] = {{"a given picture", false, true, ZVRBasePlayerView::playerBackground(), false},
                          {"no picture given", false, false, ui::Color::black(), false},
                          {"a card's grab without frames", true, false, ui::Color::black(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<ZVRBasePlayerView> view = c.card ? std::static_pointer_cast<ZVRBasePlayerView>(made<PlayerView>())
                                                          : made<ZVRBasePlayerView>();
        // A sibling on top of the player. Without it an overlay simply appended to the screen
        // would also be next to the player; with it the order has to be player, overlay, sibling.
        auto above = std::make_shared<ui::View>();
        screen->addSubview(above);
        ASSERT_TRUE(view->createPlayerWithURL(clip(), true));
        // The URL form of the player gives no frame grabs, so the card's own snapshot finds no
        // picture and has to fall back to the black background, as the full view does when handed
        // null.
        if (c.given || !c.card) view->setCurrentPlayerSnapshot(c.given ? img::Image::make(img::Bitmap(20, 30)) : nullptr);
        else view->createCurrentPlayerSnapshot();
        const auto overlay = view->imgViewPlayerSnapshot();
        ASSERT_TRUE(overlay);
        ASSERT_EQ(overlay->superview(), screen.get());
        const auto& views = screen->subviews();
        const auto at = [&](const ui::View* v) { return std::find_if(views.begin(), views.end(), [&](const auto& s) { return s.get() == v; }); };
        EXPECT_EQ(at(overlay.get()), at(view.get()) + 1) << "just above the player";
        EXPECT_EQ(overlay->frame(), view->frame());
        EXPECT_EQ(overlay->contentMode(), ui::ContentMode::scaleAspectFit);
        EXPECT_EQ(overlay->backgroundColor(), c.background);
        EXPECT_EQ(overlay->image() != nullptr, c.given);
        EXPECT_EQ(!overlay->subviews().empty(), c.spinner);
        core::RunLoop::runFor(0.6);
        EXPECT_EQ(overlay->superview(), nullptr) << "gone once the item is ready";
        // Empties the screen again, so the next case's player and sibling start alone.
        view->removeFromSuperview();
        above->removeFromSuperview();
    }
}

// A movie made for export plays with its composition's video composition and audio mix; a mix
// can be changed while it plays; no model builds nothing.
TEST_F(PlayerViewsTest, AnExportModelBuildsTheItemWithItsCompositionAndMix) {
    auto view = made<ZVRBasePlayerView>();
    view->setup(nullptr, true);
    EXPECT_EQ(view->getAVPlayerItem(), nullptr);
    const auto asset = media::VideoAsset::open(clip());
    ASSERT_TRUE(asset);
    auto model = std::make_shared<VideoExportModel>();
    model->composition = asset.value();
    model->avVidCompositionPlayable = std::make_shared<media::VideoComposition>(media::VideoComposition{1.0 / 24, {320, 240}});
    model->audioMix = std::make_shared<media::AudioMix>(media::AudioMix{{{1, 0.5}}});
    view->setup(model, true);
    ASSERT_TRUE(view->getAVPlayerItem());
    EXPECT_EQ(view->model, model);
    // Shared pointers are compared here and for the mix, so the item must hold the model's own
    // objects; equal copies would fail.
    EXPECT_EQ(view->getAVPlayerItem()->videoComposition, model->avVidCompositionPlayable);
    EXPECT_EQ(view->getAVPlayerItem()->audioMix, model->audioMix);
    EXPECT_TRUE(view->player()) << "set on the layer";
    EXPECT_TRUE(view->getAVPlayerScreenshot()) << "the asset form grabs frames";
    const auto quiet = std::make_shared<media::AudioMix>(media::AudioMix{{{1, 0}}});
    view->updateAudioMix(quiet);
    EXPECT_EQ(view->getAVPlayerItem()->audioMix, quiet);
    // The item before this had both a composition and a mix, so finding neither now shows that
    // nothing is carried over from the earlier setup.
    view->setupWith(asset.value(), true);
    EXPECT_EQ(view->getAVPlayerItem()->videoComposition, nullptr) << "the plain asset form has neither";
    EXPECT_EQ(view->getAVPlayerItem()->audioMix, nullptr);
}

// An animation layer hosted by the view runs on the movie's time: it moves while the clip plays,
// stands while it pauses and goes back with a seek; what is drawn follows.
TEST_F(PlayerViewsTest, AHostedAnimationLayerFollowsTheMoviesTime) {
    // A window and not the fixture's screen, because the compositor renders a window and this test
    // also looks at the pixels drawn.
    auto window = ui::test::makeWindow(200, 300);
    auto view = std::make_shared<ZVRBasePlayerView>(core::Rect2D{{0, 0}, {200, 300}});
    window->addSubview(view);
    ASSERT_TRUE(view->createPlayerWithURL(clip(), true));
    auto badge = std::make_shared<ui::Layer>();
    badge->setBounds({{0, 0}, {40, 40}});
    badge->setBackgroundColor(ui::Color{1, 0, 0, 1});
    auto fade = std::make_shared<ui::BasicAnimation>("opacity");
    fade->fromValue = ui::AnimatedValue(0.0);
    fade->toValue = ui::AnimatedValue(1.0);
    fade->beginTime = 1e-6;  // the movie's start
    fade->duration = 2;
    // At movie time 0 the fade has not begun yet, as it starts at 1e-6. Filling backwards is what
    // gives the badge the starting opacity 0 there; otherwise its own full opacity would show.
    fade->fillMode = ui::FillMode::both;
    fade->removedOnCompletion = false;
    badge->addAnimation(fade, "fade");
    view->addCalayer(badge);
    const auto synchronized = view->synchronizedLayer();
    ASSERT_TRUE(synchronized);
    EXPECT_EQ(synchronized->superlayer(), &view->layer());
    EXPECT_EQ(synchronized->frame(), (core::Rect2D{{0, 0}, {200, 300}}));
    // (200 - 40) / 2 = 80 across and (300 - 40) / 2 = 130 down.
    EXPECT_EQ(badge->frame(), (core::Rect2D{{80, 130}, {40, 40}})) << "centred at its own size";
    // How far the badge's middle is drawn from the movie there without it (summed over the channels).
    const auto badgeShows = [&] {
        const auto pixel = [&] {
            const auto frame = ui::Compositor::render(*window, 1);
            EXPECT_TRUE(frame);
            // Row 150, pixel 100 at four bytes each: the middle of both the window and the badge.
            const std::uint8_t* p = frame ? frame->row(150) + 100 * 4 : nullptr;
            return p ? std::array<int, 3>{p[0], p[1], p[2]} : std::array<int, 3>{};
        };
        // The picture is drawn twice, with the badge and with it hidden, and the difference taken,
        // so the movie's own colour at that pixel doesn't matter. The badge is shown again
        // afterwards for later checks.
        const auto with = pixel();
        badge->setHidden(true);
        const auto without = pixel();
        badge->setHidden(false);
        return std::abs(with[0] - without[0]) + std::abs(with[1] - without[1]) + std::abs(with[2] - without[2]);
    };
    // The clock's time has to go through the synchronized layer first: the animation is laid out
    // on movie time, which stands still or jumps while the clock runs on.
    const auto opacity = [&] { return badge->presentation(synchronized->sublayerTime(core::Clock::current().now())).opacity; };
    EXPECT_NEAR(opacity(), 0, 1e-6);
    view->play();
    core::RunLoop::runFor(1);
    // One second into a fade of two gives 0.5; the tolerance of 0.05 allows for 0.1 seconds of
    // movie time.
    EXPECT_NEAR(opacity(), 0.5, 0.05);
    view->pause();
    // The clock moves on another second. An animation tied to the clock would now be at full
    // opacity, one tied to the movie stays at a half.
    core::RunLoop::runFor(1);
    EXPECT_NEAR(opacity(), 0.5, 0.05) << "paused with the movie";
    EXPECT_GT(badgeShows(), 60) << "drawn half faded in";
    // Sought while paused, so both the computed opacity and the drawn picture must follow without
    // any further play.
    view->seekTime(0);
    EXPECT_NEAR(opacity(), 0, 1e-6);
    EXPECT_LT(badgeShows(), 5) << "drawn as the movie's time has it: not yet there";
    // Adding the same badge again builds a new host. The local pointer keeps the old one alive, so
    // the test can see that it has left the view's layer.
    view->addCalayer(badge);
    EXPECT_EQ(synchronized->superlayer(), nullptr) << "a second host replaces the first";
}

TEST_F(PlayerViewsTest, AFileThatCannotPlayLeavesNoPlayer) {
    auto view = made<ZVRBasePlayerView>();
    const auto built = view->createPlayerWithURL("/nonexistent/movie.mov", true);
    EXPECT_FALSE(built);
    EXPECT_EQ(view->player(), nullptr);
    // With no player, playing does nothing and the current time reads 0.
    view->play();  // harmless
    EXPECT_EQ(view->getCurrentTime(), 0);
}

}  // namespace
}  // namespace pellix
