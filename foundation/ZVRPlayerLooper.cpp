#include "foundation/ZVRPlayerLooper.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/Console.hpp"
#include "platform/ui/Timer.hpp"

namespace pellix {
namespace {
constexpr double progressInterval = 0.01;
constexpr double loopTrim = 0.07;  // the loop ends this much before the movie does
}  // namespace

ZVRPlayerLooper::ZVRPlayerLooper(core::Rect2D frame) : ui::View(frame, std::make_shared<media::PlayerLayer>()) {}

ZVRPlayerLooper::~ZVRPlayerLooper() {
    clearMemory();
    core::log("dealloc ZVRPlayerLooper");
}

std::shared_ptr<media::Player> ZVRPlayerLooper::player() const { return playerLayer().player(); }

void ZVRPlayerLooper::setPlayer(std::shared_ptr<media::Player> player) {
    if (player) player->preventsDisplaySleepDuringVideoPlayback = false;
    playerLayer().setPlayer(std::move(player));
}

core::Result<bool> ZVRPlayerLooper::createPlayerforViewForURL(const std::filesystem::path& url) {
    clearMemory();
    updateTimer();
    auto asset = media::VideoAsset::open(url);
    if (!asset) {
        core::log("ZVRPlayerLooper:: " + asset.error());
        return core::Error{asset.error()};
    }
    avPlayerItem_ = std::make_shared<media::PlayerItem>(asset.value());
    avPlayerItemOutput_ = std::make_shared<media::PlayerItemVideoOutput>(media::PlayerItemVideoOutput::pixelFormatBGRA);
    avPlayerItem_->addOutput(avPlayerItemOutput_);
    qPlayer_ = std::make_shared<media::Player>(avPlayerItem_);
    setPlayer(qPlayer_);
    // The view drops the token before it goes, so the observer may reach it plainly.
    timeLine_ = core::NotificationCenter::defaultCenter().addObserver(
        media::Player::timeLineChangedNotification, [this](const core::Notification& note) {
            if (note.sender == qPlayer_.get() && playerIsPlaying() && !qPlayer_->isHeldOutOfSight() && !timerProgress_ &&
                !delagte_.expired())
                updateTimer();
        });
    // The movie's duration less the trim, counted in the movie's own time units.
    const double scale = asset.value()->timescale();
    const double end = std::round((asset.value()->duration() - loopTrim) * scale) / scale;
    looper_ = std::make_shared<media::PlayerLooper>(qPlayer_, avPlayerItem_, media::TimeRange{0, end});
    pLayer_ = std::make_shared<media::PlayerLayer>();
    pLayer_->setPlayer(qPlayer_);
    pLayer_->setFrame(bounds());
    pLayer_->setVideoGravity(ui::ContentsGravity::resizeAspectFill);
    pLayer_->setMasksToBounds(true);
    layer().addSublayer(pLayer_);
    return true;
}

void ZVRPlayerLooper::layoutSubviews() {
    if (pLayer_) pLayer_->setFrame(bounds());
}

void ZVRPlayerLooper::play() {
    if (qPlayer_) qPlayer_->play();
}

void ZVRPlayerLooper::pause() {
    if (qPlayer_) qPlayer_->pause();
}

void ZVRPlayerLooper::stop() {
    pause();
    if (qPlayer_) qPlayer_->seekToTime(0, 0, 0);
}

bool ZVRPlayerLooper::playerIsPlaying() const { return qPlayer_ && qPlayer_->rate() != 0 && !qPlayer_->error(); }

void ZVRPlayerLooper::updateTimer() {
    if (timerProgress_) timerProgress_->invalidate();
    // The view ends the timer when it goes, so the timer's action may reach it plainly.
    timerProgress_ = ui::Timer::scheduled(progressInterval, true, [this](ui::Timer&) { updateProgress(); });
}

void ZVRPlayerLooper::setDelagte(std::weak_ptr<ZVRPlayerLooperDelegate> delegate) {
    delagte_ = std::move(delegate);
    if (qPlayer_ && !timerProgress_ && !delagte_.expired()) updateTimer();
}

void ZVRPlayerLooper::restTimer() {
    if (timerProgress_) std::exchange(timerProgress_, nullptr)->invalidate();
}

void ZVRPlayerLooper::updateProgress() {
    const auto owner = delagte_.lock();
    // Nobody to tell: the timer rests until a delegate is given.
    if (!owner) {
        restTimer();
        return;
    }
    if (playerIsPlaying()) {
        stopReported_ = false;
        // Out of sight, the loop stands still: nothing to report until it goes on.
        if (qPlayer_->isHeldOutOfSight()) {
            restTimer();
            return;
        }
        const auto& item = qPlayer_->currentItem();
        if (!item) return;
        const double current = item->currentTime();
        const double duration = item->duration();
        const double progress = duration > 0 ? std::clamp(current / duration, 0.0, 1.0) : 0.0;
        owner->updateWithPlayerProgress(progress, current, duration);
        return;
    }
    // Stopped: said once, and nothing more to report until the player plays again.
    restTimer();
    if (stopReported_) return;
    stopReported_ = true;
    owner->playerDidStopPlaying();
}

void ZVRPlayerLooper::clearMemory() {
    timeLine_.reset();
    if (looper_) looper_->disableLooping();
    looper_ = nullptr;
    avPlayerItemOutput_ = nullptr;
    qPlayer_ = nullptr;
    avPlayerItem_ = nullptr;
    if (pLayer_) pLayer_->removeFromSuperlayer();
    pLayer_ = nullptr;
    playerLayer().setPlayer(nullptr);
    if (timerProgress_) timerProgress_->invalidate();
    timerProgress_ = nullptr;
    stopReported_ = false;
}

}  // namespace pellix
