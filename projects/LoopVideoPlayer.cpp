/*
 * Lays a player over a still picture and ties its playback to the app's state. setupPlayer builds
 * both views and registers the observers; play and setPlaying have no effect before it or after
 * removePlayer. The background observer and activePlayer share one flag, which marks a video that
 * should resume. The static functions work out a frame that covers the view.
 */
#include "projects/LoopVideoPlayer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/ui/Application.hpp"

namespace pellix {

void LoopVideoPlayer::setupPlayer() {
    if (imgViewThumb_) imgViewThumb_->removeFromSuperview();
    imgViewThumb_ = std::make_shared<ui::ImageView>(bounds(), imgThumb);
    imgViewThumb_->setContentMode(ui::ContentMode::scaleAspectFill);
    imgViewThumb_->setClipsToBounds(true);
    imgViewThumb_->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    // Added before the player view, so the still lies beneath it and shows until the video draws.
    addSubview(imgViewThumb_);
    // A missing size ends in a fatal error, whereas a missing URL only leaves the player without a
    // video.
    if (!videoSize) core::fatal("LoopVideoPlayer: setupPlayer needs videoSize");
    const core::Rect2D frame = playerFrame(*videoSize, bounds());
    if (playerView_) playerView_->removeFromSuperview();
    playerView_ = std::make_shared<ZVRPlayerLooper>(frame);
    playerView_->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    addSubview(playerView_);
    if (urlVideo) {
        if (const auto made = playerView_->createPlayerforViewForURL(*urlVideo); !made)
            core::log("LoopVideoPlayer: " + made.error());
    }
    const std::weak_ptr<ui::View> weak = weak_from_this();
    activeObserver_.reset();
    activeObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::applicationDidBecomeActiveNotification, [weak](const core::Notification&) {
            if (auto self = std::static_pointer_cast<LoopVideoPlayer>(weak.lock())) self->activePlayer();
        });
    backgroundObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::applicationDidEnterBackgroundNotification, [weak](const core::Notification&) {
            auto self = std::static_pointer_cast<LoopVideoPlayer>(weak.lock());
            // A video that was not playing leaves the flag alone, so activation does not start it.
            if (!self || !self->playerView_ || !self->playerView_->playerIsPlaying()) return;
            self->playerView_->pause();
            self->resumesWhenActive_ = true;
        });
}

void LoopVideoPlayer::play() {
    if (playerView_) playerView_->play();
}

// Reading the flag also clears it, so a second activation without a background pause in between
// starts nothing.
void LoopVideoPlayer::activePlayer() {
    // Only the video the background paused plays again: one stopped under another screen stays so.
    if (std::exchange(resumesWhenActive_, false)) play();
}

void LoopVideoPlayer::setPlaying(bool playing) {
    // An explicit play or stop overrides a pending resume; otherwise a stop made in the background
    // would be undone on activation.
    resumesWhenActive_ = false;
    if (!playerView_) return;
    if (playing)
        playerView_->play();
    else
        playerView_->stop();
}

void LoopVideoPlayer::removePlayer() {
    if (playerView_) {
        playerView_->pause();
        playerView_->removeFromSuperview();
        playerView_.reset();
    }
    activeObserver_.reset();
    backgroundObserver_.reset();
}

core::Rect2D LoopVideoPlayer::fittedFrame(core::Size2D size, const core::Rect2D& rect) {
    const double w = rect.size.width, h = rect.size.height;
    if (size.width <= 0 || size.height <= 0) return {{rect.midX(), rect.midY()}, {0, 0}};
    // The smaller ratio keeps both sides inside: 1920 x 1080 in 375 x 375 gives about 375 x 210.9,
    // placed at y = 82.
    const double factor = std::min(w / size.width, h / size.height);
    core::Rect2D fitted{{0, 0}, {size.width * factor, size.height * factor}};
    fitted.origin = {rect.midX() - fitted.size.width / 2, rect.midY() - fitted.size.height / 2};
    // Absorbs rounding, so a side that should match does so exactly. The origin snaps to 0, which
    // suits a rectangle that starts at zero, as a view's bounds here do.
    if (std::abs(fitted.size.width - w) < 0.0001) {
        fitted.origin.x = 0;
        fitted.size.width = w;
    }
    if (std::abs(fitted.size.height - h) < 0.0001) {
        fitted.origin.y = 0;
        fitted.size.height = h;
    }
    return fitted;
}

core::Rect2D LoopVideoPlayer::playerFrame(core::Size2D size, const core::Rect2D& rect) {
    const double w = rect.size.width, h = rect.size.height;
    const core::Rect2D fitted = fittedFrame(size, rect);
    // Too narrow: both sides grow until the width fits. 1080 x 1920 in 375 x 375 fits at about
    // 210.9 wide, so the height becomes 666.7 and y is -145.8, cutting equal parts off top and
    // bottom.
    if (fitted.size.width < w && fitted.size.width > 0 && std::abs(fitted.size.height - h) < 0.01) {
        const double tall = w / fitted.size.width * h;
        return {{0, -(tall - h) / 2}, {w, tall}};
    }
    if (fitted.size.height < h && fitted.size.height > 0 && std::abs(fitted.size.width - w) < 0.01) {
        const double wide = h / fitted.size.height * w;
        return {{-(wide - w) / 2, 0}, {wide, h}};
    }
    // Reached when the fit already covers the rectangle, or when the size is empty and there is
    // nothing to enlarge.
    return fitted;
}

}  // namespace pellix
