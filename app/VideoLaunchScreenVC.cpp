#include "app/VideoLaunchScreenVC.hpp"

#include <cstdio>

#include "foundation/SpaceChecker.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/ui/Timer.hpp"

namespace pellix {

namespace launch_screen {
std::filesystem::path bundleFile(const std::string& name) {
    // A missing clip stays a name that does not open, which the screen takes as an ended clip.
    return core::Bundle::path(name).value_or(std::filesystem::path(name));
}

// Frames the main clip, then the loop, under aspect fill; hidden until they play. The clips fill
// the screen, and the screen's own black is beneath them: no background of their own to paint.
std::shared_ptr<ZVRBasePlayerView> makePlayer() {
    auto player = std::make_shared<ZVRBasePlayerView>();
    player->setBackgroundColor(ui::Color::clear());
    player->setHidden(true);
    return player;
}
}  // namespace launch_screen

LaunchClips LaunchClips::bundled() {
    const std::string suffix = SpaceChecker::isIPad() ? "_ipad" : "";
    LaunchClips clips{launch_screen::bundleFile("splash_video_main" + suffix + ".mp4"),
                      launch_screen::bundleFile("splash_video_loop" + suffix + ".mp4"), nullptr};
    if (const auto still = core::Bundle::path("splash_video_first_frame.jpg")) {
        if (auto picture = img::Image::load(*still)) clips.firstFrame = picture.value();
    }
    return clips;
}

VideoLaunchScreenVC::VideoLaunchScreenVC(LaunchClips clips) : clips_(std::move(clips)) {}

std::shared_ptr<VideoLaunchScreenVC> VideoLaunchScreenVC::self() {
    return std::static_pointer_cast<VideoLaunchScreenVC>(shared_from_this());
}

void VideoLaunchScreenVC::loadView() {
    auto root = std::make_shared<ui::View>();
    root->setBackgroundColor(ui::Color::black());
    auto main = launch_screen::makePlayer();
    auto loop = launch_screen::makePlayer();
    auto still = std::make_shared<ui::ImageView>(clips_.firstFrame);
    still->setContentMode(ui::ContentMode::scaleAspectFill);
    still->setClipsToBounds(true);
    // The loop lies beneath the main clip, which fades out over it.
    root->addSubview(loop);
    root->addSubview(main);
    root->addSubview(still);
    videoPlayerMain = main;
    videoPlayerLoop = loop;
    imgVideoFirstFrame = still;
    setView(root);
}

void VideoLaunchScreenVC::viewDidLayoutSubviews() {
    const auto bounds = view().bounds();
    for (auto player : {videoPlayerMain.lock(), videoPlayerLoop.lock()})
        if (player) player->setFrame(bounds);
    if (auto still = imgVideoFirstFrame.lock()) still->setFrame(bounds);
}

void VideoLaunchScreenVC::viewDidLoad() {
    boolPlayerIsReady = false;
    boolLoopPlayerInitiated = false;
    for (auto player : {videoPlayerMain.lock(), videoPlayerLoop.lock()})
        if (player) player->setHidden(true);
}

void VideoLaunchScreenVC::viewWillAppear(bool) {
    core::UserDefaults::standard().setValue(statusBarKey, true);
    if (boolPlayerIsReady) return;
    initVideoPlayers();
    boolPlayerIsReady = true;
}

void VideoLaunchScreenVC::viewWillDisappear(bool) { core::UserDefaults::standard().setValue(statusBarKey, false); }

void VideoLaunchScreenVC::viewDidDisappear(bool) {
    const bool ended = mainEnded_;
    removePlayers();
    // Covered before its main clip ended (a launch link opened another screen over the home): the
    // owner goes on as after the clip, or the launch would wait for a clip that no longer plays.
    if (ended) return;
    if (auto owner = viewCtrlDelegate.lock()) owner->playerReachEnd();
}

void VideoLaunchScreenVC::initVideoPlayers() {
    if (auto still = imgVideoFirstFrame.lock()) {
        still->setAlpha(1);
        still->setHidden(false);
    }
    auto main = videoPlayerMain.lock();
    auto asset = media::VideoAsset::open(clips_.main);
    if (!main || !asset) {
        // Nothing to wait for: the owner goes on as after the clip.
        core::log(core::LogLevel::warning,
                  "The launch clip " + clips_.main.string() + " cannot be played" + (asset ? "" : ": " + asset.error()));
        core::DispatchQueue::main().async([weak = std::weak_ptr<VideoLaunchScreenVC>(self())] {
            if (auto screen = weak.lock()) screen->mainClipEnded();
        });
        return;
    }
    main->registerNotification();
    main->viewCtrlDelegate = self();
    main->boolShouldPauseAtEnd = true;
    main->boolDisableUserInteraction = true;
    main->videoGravity = ui::ContentsGravity::resizeAspectFill;
    const double length = asset.value()->duration();
    main->setupWith(asset.value(), true);
    main->pause();
    main->setHidden(false);
    main->play();
    // A clip whose end never comes (a decoder that stalls, a player that never reports) must not
    // hold the launch.
    endSafety_ = ui::Timer::scheduled(length + endSafetyMargin, false, [weak = std::weak_ptr<VideoLaunchScreenVC>(self())](ui::Timer&) {
        if (auto screen = weak.lock()) screen->mainClipEnded();
    });
}

void VideoLaunchScreenVC::initLoopPlayer() {
    if (boolLoopPlayerInitiated) return;
    boolLoopPlayerInitiated = true;
    auto loop = videoPlayerLoop.lock();
    auto asset = media::VideoAsset::open(clips_.loop);
    if (!loop || !asset) {
        // The screen then stays on black after the main clip until the owner removes it.
        core::log(core::LogLevel::warning, "The launch loop " + clips_.loop.string() + " cannot be played" +
                                               (asset ? "" : ": " + asset.error()));
        return;
    }
    loop->registerNotification();
    loop->viewCtrlDelegate = self();
    loop->boolDisableUserInteraction = true;
    loop->videoGravity = ui::ContentsGravity::resizeAspectFill;
    loop->setupWith(asset.value(), true);
    loop->pause();
}

void VideoLaunchScreenVC::updateRequiredThingsForPlayerProgressTime(double seconds, ZVRBasePlayerView& player) {
    char line[64];
    std::snprintf(line, sizeof line, "VideoPlayer LaunchScreen %f", seconds);
    core::log(line);
    if (&player == videoPlayerMain.lock().get() && seconds > loopPreparationTime) initLoopPlayer();
    auto still = imgVideoFirstFrame.lock();
    if (!still || still->isHidden() || stillFading_ || seconds <= 0) return;
    stillFading_ = true;
    ui::View::animate(stillFadeSeconds, [still] { still->setAlpha(0); }, [still](bool) { still->setHidden(true); });
}

void VideoLaunchScreenVC::actionForPlayerReachEnd(ZVRBasePlayerView& player) {
    if (&player == videoPlayerMain.lock().get()) return mainClipEnded();
    if (&player != videoPlayerLoop.lock().get()) return;
    player.seekTime(0);
    player.play();
}

void VideoLaunchScreenVC::mainClipEnded() {
    if (mainEnded_) return;
    mainEnded_ = true;
    if (endSafety_) std::exchange(endSafety_, nullptr)->invalidate();
    auto main = videoPlayerMain.lock();
    auto loop = videoPlayerLoop.lock();
    // A main clip that never played leaves no loop prepared yet.
    initLoopPlayer();
    if (loop) {
        loop->seekTime(0);
        loop->pause();
    }
    if (main) main->pause();
    if (loop) loop->setHidden(false);
    if (auto owner = viewCtrlDelegate.lock()) owner->playerReachEnd();
    if (auto still = imgVideoFirstFrame.lock()) still->setHidden(true);
    if (!main) {
        if (loop) loop->play();
        return;
    }
    ui::View::animate(
        mainFadeSeconds, [main] { main->setAlpha(0); },
        [main, weakLoop = std::weak_ptr<ZVRBasePlayerView>(loop)](bool) {
            main->setHidden(true);
            main->clearPlayerView();
            if (auto loop = weakLoop.lock()) loop->play();
        });
}

void VideoLaunchScreenVC::appWillResignActive() {
    for (auto player : {videoPlayerLoop.lock(), videoPlayerMain.lock()}) {
        if (!player) continue;
        player->pause();
        player->enableCurrenPlayerScreenShot(true);
    }
}

void VideoLaunchScreenVC::appDidBecomeActive() {
    for (auto player : {videoPlayerLoop.lock(), videoPlayerMain.lock()}) {
        if (!player) continue;
        player->enableCurrenPlayerScreenShot(false);
        player->play();
    }
}

void VideoLaunchScreenVC::removePlayers() {
    mainEnded_ = true;  // nothing plays any more, so nothing more is told
    if (endSafety_) std::exchange(endSafety_, nullptr)->invalidate();
    for (auto player : {videoPlayerMain.lock(), videoPlayerLoop.lock()}) {
        if (!player) continue;
        player->pause();
        player->clearPlayerView();
    }
    if (auto still = imgVideoFirstFrame.lock()) {
        still->setImage(nullptr);
        still->removeFromSuperview();
    }
}

}  // namespace pellix
