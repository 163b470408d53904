/*
 * Plays one movie in a view backed by a player layer, keeps the linked time labels and bar in
 * step, and can cover the view with a still while a new item gets ready. The set-up calls lead to
 * buildItem, which replaces item and player together, queues the ready news and restarts the
 * timers. makePlayerActive, makePlayerDeactive and seekTime keep `isPlayerActive` and
 * `endReported_` in line with the player. The timer from timeController looks for the end, and
 * playerItemDidReachEnd then tells the owner. PlayerView has its own form of some of these steps.
 */
#include "app/ZVRBasePlayerView.hpp"

#include <cmath>

#include "platform/core/Clock.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/ProgressHud.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"
#include "platform/ui/Timer.hpp"

namespace pellix {
namespace player_view {

constexpr double readyFadeSeconds = 0.5;
constexpr double overlayTimeoutSeconds = 3.0;  // the overlay goes by then, ready or not

}  // namespace player_view

ZVRBasePlayerView::ZVRBasePlayerView(core::Rect2D frame) : ui::View(frame, std::make_shared<media::PlayerLayer>()) {
    setBackgroundColor(ui::Color::black());
    addGesturesToView();
    registerNotification();
}

// clearMemory ends only the progress timer, so the two others are ended here.
ZVRBasePlayerView::~ZVRBasePlayerView() {
    clearMemory();
    if (overlayTimeout_) overlayTimeout_->invalidate();
    if (playWhenReady_) playWhenReady_->invalidate();
    core::log("Dealloc -> ZVRBasePlayerView");
}

// Needs a shared_ptr that already owns the view, so the constructor and the destructor cannot call
// it. Timers and queued blocks hold the view through it, and so do not keep it alive.
std::weak_ptr<ZVRBasePlayerView> ZVRBasePlayerView::weakSelf() {
    return std::static_pointer_cast<ZVRBasePlayerView>(shared_from_this());
}

// On failure the former movie goes too: item, player and layer are emptied instead of staying on
// the previous file.
core::Result<bool> ZVRBasePlayerView::createPlayerWithURL(const std::filesystem::path& url, bool shouldSetPlayer) {
    auto asset = media::VideoAsset::open(url);
    if (!asset) {
        core::log(core::LogLevel::warning, "The video " + url.string() + " cannot be played: " + asset.error());
        removeCurrentPlayerItemFromPlayer();
        return core::Error{asset.error()};
    }
    buildItem(asset.value(), false, shouldSetPlayer);
    return true;
}

void ZVRBasePlayerView::setupWith(std::shared_ptr<const media::VideoAsset> asset, bool shouldSetPlayer) {
    updatePlayerAndPlayerItemWithAsset(std::move(asset), nullptr, nullptr, shouldSetPlayer);
}

void ZVRBasePlayerView::setup(std::shared_ptr<const VideoExportModel> exportModel, bool shouldSetPlayer) {
    if (!exportModel) return;
    model = std::move(exportModel);
    updatePlayerAndPlayerItemWithAsset(model->composition, model->avVidCompositionPlayable, model->audioMix, shouldSetPlayer);
    setPlayerProgress(0);
}

void ZVRBasePlayerView::updatePlayerAndPlayerItemWithAsset(std::shared_ptr<const media::VideoAsset> asset,
                                                           std::shared_ptr<const media::VideoComposition> videoComposition,
                                                           std::shared_ptr<const media::AudioMix> audioMix,
                                                           bool shouldSetPlayer) {
    // buildItem makes a fresh item, so the composition and the mix can be set only after it.
    buildItem(std::move(asset), true, shouldSetPlayer);
    avPlayerItem_->videoComposition = std::move(videoComposition);
    avPlayerItem_->audioMix = std::move(audioMix);
}

// Changes the sound of the present item without a rebuild, so position and play state stay. With
// no item the mix is dropped.
void ZVRBasePlayerView::updateAudioMix(std::shared_ptr<const media::AudioMix> audioMix) {
    if (avPlayerItem_) avPlayerItem_->audioMix = std::move(audioMix);
}

// The order matters: the old timer goes first, the new item and player exist before the layer and
// the timers use them, and the ready flag is false before forceRemoveImgViewPlayerSnapshot, which
// does nothing when it is true. The movie is left paused at 0.
void ZVRBasePlayerView::buildItem(std::shared_ptr<const media::VideoAsset> asset, bool withOutput, bool shouldSetPlayer) {
    removePlayerTimeObserver();
    // Without `shouldSetPlayer` the layer keeps the player it had, although `avPlayer_` is
    // replaced below; the new one shows once it is given to setPlayer.
    if (shouldSetPlayer) avPlayer_.reset();
    isPLayerItemReadyForPlay_ = false;
    {
        std::lock_guard lock(fadeMutex_);
        isAnimationBlockInitiated_ = false;
    }
    avPlayerItemVideoOutput_.reset();
    avPlayerItem_ = std::make_shared<media::PlayerItem>(std::move(asset));
    if (withOutput) {
        avPlayerItemVideoOutput_ = std::make_shared<media::PlayerItemVideoOutput>();
        avPlayerItem_->addOutput(avPlayerItemVideoOutput_);
    }
    avPlayer_ = std::make_shared<media::Player>(avPlayerItem_);
    endReported_ = false;
    // An opened file is ready to play; the news comes on the main queue, as a status change would.
    core::DispatchQueue::main().async([weak = weakSelf(), item = avPlayerItem_] {
        if (auto self = weak.lock()) self->itemBecameReady(item);
    });
    if (shouldSetPlayer) setPlayer(avPlayer_);
    // Inactive before timeController runs: when nothing shows the progress, no timer is set until
    // the movie is played.
    makePlayerDeactive();
    timeController();
    forceRemoveImgViewPlayerSnapshot();
    setPlayerProgress(0);
}

// Starts the overlay's fade once per item. If two items are built in a row, the first one's news
// arrives with an item that is no longer `avPlayerItem_` and is ignored, so it cannot use up the
// second one's fade.
void ZVRBasePlayerView::itemBecameReady(const std::shared_ptr<media::PlayerItem>& item) {
    if (item != avPlayerItem_) return;
    {
        std::lock_guard lock(fadeMutex_);
        if (isAnimationBlockInitiated_) return;
        isAnimationBlockInitiated_ = true;
    }
    auto overlay = imgViewPlayerSnapshot_;
    ui::View::animate(
        player_view::readyFadeSeconds, [overlay] { if (overlay) overlay->setAlpha(0); },
        [weak = weakSelf()](bool finished) {
            auto self = weak.lock();
            // A fade that was cut short leaves the flag to the timeouts, so the overlay still
            // goes.
            if (!self || !finished) return;
            self->removeSnapshotOverlay();
            self->isPLayerItemReadyForPlay_ = true;
        });
}

// The overlay only leaves its parent; the view is kept, and showSnapshotOverlay uses it again.
void ZVRBasePlayerView::removeSnapshotOverlay() {
    if (imgViewPlayerSnapshot_) imgViewPlayerSnapshot_->removeFromSuperview();
}

void ZVRBasePlayerView::forceRemoveImgViewPlayerSnapshot() {
    if (isPLayerItemReadyForPlay_) return;
    // Else the timeout of the former movie could uncover the new one too early.
    if (overlayTimeout_) overlayTimeout_->invalidate();
    overlayTimeout_ = ui::Timer::scheduled(player_view::overlayTimeoutSeconds, false, [weak = weakSelf()](ui::Timer&) {
        auto self = weak.lock();
        if (!self || self->isPLayerItemReadyForPlay_) return;
        self->isPLayerItemReadyForPlay_ = true;
        self->removeSnapshotOverlay();
    });
}

// Plays later, not now: a repeating timer watches the flag set by the finished fade or by the
// overlay's timeout. With a prompt fade the movie starts after about half a second. A second call
// replaces the first one's timer and counts its three seconds anew.
void ZVRBasePlayerView::makePlayerActiveWhenPlayerItemReadyForPlay() {
    if (playWhenReady_) playWhenReady_->invalidate();
    const double started = core::Clock::current().now();
    // Looks each hundredth of a second, as a frame would show the change, for at most three seconds.
    playWhenReady_ = ui::Timer::scheduled(0.01, true, [weak = weakSelf(), started](ui::Timer& timer) {
        auto self = weak.lock();
        if (!self) return timer.invalidate();
        if (!self->isPLayerItemReadyForPlay_ && core::Clock::current().now() - started < player_view::overlayTimeoutSeconds)
            return;
        // Ready or out of time, the same steps follow. Setting the flag here also makes an overlay
        // timeout that is still pending do nothing.
        timer.invalidate();
        self->removeSnapshotOverlay();
        self->isPLayerItemReadyForPlay_ = true;
        self->makePlayerActive();
    });
}

// Pausing first keeps the seek from setting an end timer for a movie that stands still.
void ZVRBasePlayerView::stop() {
    makePlayerDeactive();
    seekTime(0);
}

void ZVRBasePlayerView::seekTime(double seconds) {
    if (avPlayer_) avPlayer_->seekToTime(seconds, 0, 0);
    // After a jump the end can be reached again, so it may be told again. Whether the movie plays
    // is not changed by a seek.
    endReported_ = false;
    timeController();  // the end comes at another time
}

void ZVRBasePlayerView::makePlayerActive() {
    if (avPlayer_) avPlayer_->play();
    // Must be true before timeController, which sets no end timer for an inactive movie.
    isPlayerActive = true;
    endReported_ = false;
    timeController();  // what shows the progress may have changed; the end comes at another time
}

// A running timer is left alone: while `isPlayerActive` is false, watchForEnd returns at once and
// the owner is told no progress.
void ZVRBasePlayerView::makePlayerDeactive() {
    if (avPlayer_) avPlayer_->pause();
    isPlayerActive = false;
}

void ZVRBasePlayerView::playAction() {
    if (isPlayerActive) makePlayerDeactive();
    else makePlayerActive();
}

double ZVRBasePlayerView::getCurrentTime() const { return avPlayer_ ? avPlayer_->currentTime() : 0; }

std::shared_ptr<media::Player> ZVRBasePlayerView::player() const { return playerLayer().player(); }

// `videoGravity` reaches the layer here, so it has to be set before the movie is, as the launch
// screen does.
void ZVRBasePlayerView::setPlayer(std::shared_ptr<media::Player> player) {
    playerLayer().setPlayer(std::move(player));
    if (videoGravity) playerLayer().setVideoGravity(*videoGravity);
}

// Needs the video output, which buildItem adds for setupWith and setup but not for
// createPlayerWithURL. Callers have to expect null.
img::ImagePtr ZVRBasePlayerView::getAVPlayerScreenshot() {
    if (!avPlayerItem_ || !avPlayerItemVideoOutput_) return nullptr;
    auto frame = avPlayerItemVideoOutput_->copyPixelBufferForItemTime(getCurrentTime());
    return frame ? img::Image::make(std::move(frame)) : nullptr;
}

ui::Color ZVRBasePlayerView::playerBackground() { return ui::Color{0.07, 0.07, 0.08, 1}; }

// Has to run while the old movie is still set: buildItem drops the item and the output that the
// frame is read from. When no frame can be read, the overlay is plain black.
void ZVRBasePlayerView::createCurrentPlayerSnapshot() {
    imgPlayerSnapshot_.reset();
    imgPlayerSnapshot_ = getAVPlayerScreenshot();
    showSnapshotOverlay(imgPlayerSnapshot_, imgPlayerSnapshot_ ? ui::Color::clear() : ui::Color::black(), true);
}

void ZVRBasePlayerView::setCurrentPlayerSnapshot(img::ImagePtr picture) {
    imgPlayerSnapshot_ = std::move(picture);
    // Our pictures are upright whatever made them: the overlay shows them as they are.
    showSnapshotOverlay(imgPlayerSnapshot_, imgPlayerSnapshot_ ? playerBackground() : ui::Color::black(), false);
}

// The overlay is made once and used again, so `decorate` counts only in the call that makes it. It
// lies beside this view in the same parent, hence frame() and not bounds(); without a parent it is
// prepared but not inserted.
void ZVRBasePlayerView::showSnapshotOverlay(const img::ImagePtr& picture, ui::Color background, bool decorate) {
    if (!imgViewPlayerSnapshot_) {
        imgViewPlayerSnapshot_ = std::make_shared<ui::ImageView>(frame(), nullptr);
        imgViewPlayerSnapshot_->setContentMode(ui::ContentMode::scaleAspectFit);
        if (decorate) decorateSnapshotOverlay(*imgViewPlayerSnapshot_);
    }
    imgViewPlayerSnapshot_->setImage(nullptr);
    imgViewPlayerSnapshot_->setImage(picture);
    imgViewPlayerSnapshot_->setBackgroundColor(background);
    imgViewPlayerSnapshot_->setFrame(frame());
    // An earlier fade may have left it at 0.
    imgViewPlayerSnapshot_->setAlpha(1);
    if (auto* parent = superview()) parent->insertSubviewAbove(imgViewPlayerSnapshot_, this);
}

// Lays the current frame over the player as a subview, or takes it away. When no frame can be
// read, `enable` acts like its opposite, so an older picture does not stay on top.
void ZVRBasePlayerView::enableCurrenPlayerScreenShot(bool enable) {
    auto picture = enable ? getAVPlayerScreenshot() : nullptr;
    core::log(std::string("enableCurrenPlayerScreenShot ") + (enable ? "YES" : "NO") + " => " + (picture ? "picture" : "nil"));
    if (!picture) {
        if (imgViewPlayerCurrentFrame_) imgViewPlayerCurrentFrame_->removeFromSuperview();
        return;
    }
    if (!imgViewPlayerCurrentFrame_) imgViewPlayerCurrentFrame_ = std::make_shared<ui::ImageView>();
    imgViewPlayerCurrentFrame_->setImage(std::move(picture));
    imgViewPlayerCurrentFrame_->setContentMode(ui::ContentMode::scaleAspectFit);
    imgViewPlayerCurrentFrame_->setFrame(bounds());
    addSubview(imgViewPlayerCurrentFrame_);
}

void ZVRBasePlayerView::addCalayer(std::shared_ptr<ui::Layer> animationLayer) {
    if (synchronizedLayer_) synchronizedLayer_->removeFromSuperlayer();
    const core::Size2D size = bounds().size;
    // Made for the item of this moment; buildItem does not renew it, so after a new movie the
    // caller has to add its layer again.
    synchronizedLayer_ = media::SynchronizedLayer::make(avPlayerItem_);
    synchronizedLayer_->setFrame({{0, 0}, size});
    synchronizedLayer_->setMasksToBounds(true);
    if (animationLayer) {
        const core::Size2D own = animationLayer->bounds().size;
        // Centres the layer at its own size: 300 by 200 in a view of 400 by 400 goes to (50, 100).
        // A larger one gets a negative origin and is cut at the view's edges.
        animationLayer->setFrame({{(size.width - own.width) / 2, (size.height - own.height) / 2}, own});
        synchronizedLayer_->addSublayer(animationLayer);
    }
    layer().addSublayer(synchronizedLayer_);
}

// The layer was handed the player as well, so it is emptied together with the two fields.
void ZVRBasePlayerView::removeCurrentPlayerItemFromPlayer() {
    removePlayerTimeObserver();
    avPlayer_.reset();
    avPlayerItem_.reset();
    playerLayer().setPlayer(nullptr);
}

// The parent may be the last owner of this view, so the caller needs its own hold on it during the
// call, as the launch screen has.
void ZVRBasePlayerView::clearPlayerView() {
    removeFromSuperview();
    imgPlayerSnapshot_.reset();
    if (imgViewPlayerSnapshot_) {
        imgViewPlayerSnapshot_->setImage(nullptr);
        imgViewPlayerSnapshot_->removeFromSuperview();
    }
    avPlayer_.reset();
    avPlayerItem_.reset();
}

void ZVRBasePlayerView::clearMemory() {
    removePlayerTimeObserver();
    avPlayerItemVideoOutput_.reset();
    avPlayer_.reset();
    avPlayerItem_.reset();
    playerLayer().setPlayer(nullptr);
}

void ZVRBasePlayerView::registerNotification() {
    isPLayerItemReadyForPlay_ = false;
    // So a repeated call does no more than clear the ready flag.
    if (!appObservers_.empty()) return;  // a second registration would deliver every event twice
    auto& center = core::NotificationCenter::defaultCenter();
    // Made while the view is being built, before anyone holds it: the callbacks find it through
    // the token's lifetime, which is the view's.
    appObservers_.push_back(center.addObserver(ui::applicationWillResignActiveNotification,
                                               [this](const core::Notification&) { appWillResignActive(); }));
    appObservers_.push_back(center.addObserver(ui::applicationDidBecomeActiveNotification, [this](const core::Notification&) {
        if (auto o = owner()) o->appDidBecomeActive();
    }));
}

// Paused before the owner hears of it, so a picture the owner then asks for shows the frame where
// the movie stopped. On return the view does not resume by itself: that is left to the owner.
void ZVRBasePlayerView::appWillResignActive() {
    pause();
    if (auto o = owner()) o->appWillResignActive();
}

void ZVRBasePlayerView::addGesturesToView() {
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, [this](ui::GestureRecognizer&) { tapDetected(); });
    addGestureRecognizer(tap);
}

// The switch stops taps only; playAction and the other calls still work.
void ZVRBasePlayerView::tapDetected() {
    if (boolDisableUserInteraction) return;
    playAction();
}

// Replaces the timer by one that fits the present state. The choice is made here alone, so a label
// or bar linked while the single end timer waits is first served after the next play or seek.
void ZVRBasePlayerView::timeController() {
    removePlayerTimeObserver();
    if (!avPlayer_ || !avPlayerItem_) return;
    // Once per frame of the movie: nothing on screen changes more often.
    const double interval = 1.0 / avPlayerItem_->asset()->frameRate();
    if (!showsProgress()) {
        // Nothing shows the progress and nobody is told it: only the item's end is looked for,
        // once when it is due (again each time the movie is played or sought).
        if (!isPlayerActive) return;
        // A 10 s movie at 30 frames a second, played from 4 s, is looked at after 6 s. From 9.99 s
        // the wait is one frame, 1/30 s, not 0.01 s.
        const double untilEnd = avPlayerItem_->duration() - getCurrentTime();
        idTimeObserver_ = ui::Timer::scheduled(std::max(interval, untilEnd), false, [weak = weakSelf()](ui::Timer&) {
            auto self = weak.lock();
            if (!self) return;
            self->watchForEnd();
            // The timer can fire before the movie has got to its end, for instance after a stall;
            // a new wait is then set for what is left.
            if (!self->endReported_) self->timeController();
        });
        return;
    }
    idTimeObserver_ = ui::Timer::scheduled(interval, true, [weak = weakSelf()](ui::Timer&) {
        auto self = weak.lock();
        if (!self) return;
        self->setPlayerProgress(self->getCurrentTime());
        self->watchForEnd();
    });
}

// One living label or bar is enough for the timer that runs each frame, and so is takesProgress.
bool ZVRBasePlayerView::showsProgress() const {
    return !lblSeekTimeStart.expired() || !lblSeekTimeEnd.expired() || !progressForgroundView.expired() ||
           !progressBackgroundView.expired() || takesProgress();
}

void ZVRBasePlayerView::watchForEnd() {
    if (!avPlayer_ || !avPlayerItem_ || endReported_ || !isPlayerActive) return;
    if (getCurrentTime() < avPlayerItem_->duration()) return;
    // Set before the news is queued, because the repeating timer may look again before the queue
    // gets to it. seekTime and makePlayerActive clear it.
    endReported_ = true;
    core::DispatchQueue::main().async([weak = weakSelf()] {
        if (auto self = weak.lock()) self->playerItemDidReachEnd();
    });
}

void ZVRBasePlayerView::removePlayerTimeObserver() {
    if (idTimeObserver_) idTimeObserver_->invalidate();
    idTimeObserver_.reset();
}

void ZVRBasePlayerView::setPlayerProgress(double seconds) {
    const double end = avPlayer_ && avPlayer_->currentItem() ? avPlayer_->currentItem()->duration() : 0;
    updateProgressWithCurrentTime(seconds, end);
}

void ZVRBasePlayerView::updateProgressWithCurrentTime(double current, double end) {
    auto start = lblSeekTimeStart.lock();
    auto finish = lblSeekTimeEnd.lock();
    auto filled = progressForgroundView.lock();
    auto track = progressBackgroundView.lock();
    // Done on the first call only, so an opacity set afterwards is left alone.
    if (!isProgressComponentsVisible_) {
        for (ui::View* v : {static_cast<ui::View*>(start.get()), static_cast<ui::View*>(finish.get()), filled.get(), track.get()})
            if (v) v->layer().setOpacity(1.0);
        isProgressComponentsVisible_ = true;
    }
    if (start) start->updateTimeLabel(static_cast<std::int32_t>(current));
    // Converting NaN to an integer is undefined, so an unknown length shows as 0. Other times are
    // cut to whole seconds: 59.9 gives 59.
    if (finish) finish->updateTimeLabel(std::isnan(end) ? 0 : static_cast<std::int32_t>(end));
    // Comes to track width * current / end: 3 s of 12 s on a track of 200 gives (100 - 75) * 200 /
    // 100 = 50. When both times are 0 the result is NaN, and the bar keeps its width.
    const double width = (100 - (end - current) * 100 / end) * (track ? track->frame().width() : 0) / 100;
    if (filled && !std::isnan(width)) {
        core::Rect2D f = filled->frame();
        f.size.width = width;
        filled->setFrame(f);
    }
    reportProgress(current);
}

// Told only while the movie plays, so the 0 that buildItem sets does not reach the owner.
void ZVRBasePlayerView::reportProgress(double current) {
    if (auto o = owner(); o && isPlayerActive) o->updateRequiredThingsForPlayerProgressTime(current, *this);
}

// The owner is told last, with the movie already paused: one that seeks and plays again in its
// callback, as the launch screen does for its loop, is not paused afterwards.
void ZVRBasePlayerView::playerItemDidReachEnd() {
    // Paused at the end the last frame stays; else the view shows the first, at progress 0.
    if (!boolShouldPauseAtEnd) {
        seekTime(0);
        setPlayerProgress(0);
    }
    makePlayerDeactive();
    if (auto o = owner()) {
        o->playerReachEnd();
        o->actionForPlayerReachEnd(*this);
    }
}

// The button stands for the paused state: hidden here, shown again by makePlayerDeactive.
void PlayerView::makePlayerActive() {
    if (auto button = playButton.lock()) button->setHidden(true);
    ZVRBasePlayerView::makePlayerActive();
}

void PlayerView::makePlayerDeactive() {
    if (auto button = playButton.lock()) button->setHidden(false);
    ZVRBasePlayerView::makePlayerDeactive();
}

// Goes back to the start whatever `boolShouldPauseAtEnd` says, and calls the owner's
// playerReachEnd but not its actionForPlayerReachEnd.
void PlayerView::playerItemDidReachEnd() {
    seekTime(0);
    setPlayerProgress(0);
    makePlayerDeactive();
    if (auto o = owner()) o->playerReachEnd();
}

}  // namespace pellix

namespace pellix {

// Unlike the base, pauses without telling the owner.
void PlayerView::appWillResignActive() { pause(); }

void PlayerView::reportProgress(double) {}

// As reportProgress does nothing here, the time is needed only for linked labels or bars; without
// them timeController uses its single end timer.
bool PlayerView::takesProgress() const { return false; }

// Runs when createCurrentPlayerSnapshot is the call that makes the overlay. The flexible margins
// keep the spinner in the middle when a later call gives the overlay another frame.
void PlayerView::decorateSnapshotOverlay(ui::ImageView& overlay) {
    auto spinner = std::make_shared<ui::ActivityIndicatorView>();  // the large size
    spinner->color = ui::Color::white();
    spinner->setCenter({overlay.bounds().midX(), overlay.bounds().midY()});
    spinner->setAutoresizingMask(ui::autoresizingFlexibleLeftMargin | ui::autoresizingFlexibleRightMargin |
                                 ui::autoresizingFlexibleTopMargin | ui::autoresizingFlexibleBottomMargin);
    spinner->startAnimating();
    overlay.addSubview(spinner);
}

}  // namespace pellix
