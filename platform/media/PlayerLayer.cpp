/*
 * Shows a player's frames in a layer and finds out whether anyone can see them. While the player
 * runs, a timer compares the frame due with the one displayed and asks for a redraw;
 * shownPicture() answers by fetching the frame and noting that it was seen. A request left
 * unanswered after another rendered frame means the layer is out of sight, which it tells the
 * player before it stops looking.
 */
#include "platform/media/PlayerLayer.hpp"

#include <algorithm>

#include "platform/ui/FrameRenderer.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Timer.hpp"

namespace pellix::media {

// A 200 by 100 picture in 100 by 100 bounds at the origin has scales 0.5 and 1: resizeAspect gives
// 100 by 50 at y 25, resizeAspectFill 200 by 100 at x -50. Other gravities except resize centre it
// at its own size.
core::Rect2D placedRect(core::Size2D picture, const core::Rect2D& bounds, ui::ContentsGravity gravity) {
    if (picture.isEmpty() || bounds.isEmpty() || gravity == ui::ContentsGravity::resize) return bounds;
    const double sx = bounds.width() / picture.width, sy = bounds.height() / picture.height;
    double s = 1;
    if (gravity == ui::ContentsGravity::resizeAspect) s = std::min(sx, sy);
    else if (gravity == ui::ContentsGravity::resizeAspectFill) s = std::max(sx, sy);
    const core::Size2D size{picture.width * s, picture.height * s};
    return {{bounds.midX() - size.width / 2, bounds.midY() - size.height / 2}, size};
}

PlayerLayer::~PlayerLayer() {
    if (timer_) timer_->invalidate();
    // The player knows layers by address alone, so a report left behind would outlive this layer.
    if (player_) player_->forgetLayer(this);
}

void PlayerLayer::setPlayer(std::shared_ptr<Player> player) {
    if (player_) player_->forgetLayer(this);
    player_ = std::move(player);
    // Nothing learned from the previous player may carry over: -1 makes the next look ask for a
    // frame, and an old request must not be judged against the new player.
    displayed_ = -1;
    inSight_ = true;  // until a frame shows otherwise
    requestedAt_.reset();
    timeLine_.reset();
    if (player_)
        // The layer drops the token before it goes, so the observer may reach it plainly.
        timeLine_ = core::NotificationCenter::defaultCenter().addObserver(
            Player::timeLineChangedNotification, [this](const core::Notification& note) {
                if (note.sender != player_.get()) return;
                lookAtFrame();
                watch();
            });
    watch();
    setNeedsDisplay();
}

void PlayerLayer::setVideoGravity(ui::ContentsGravity gravity) {
    gravity_ = gravity;
    setNeedsDisplay();
}

// May be called at any time, since it acts only when the need for a timer has changed.
void PlayerLayer::watch() {
    const bool looks = inSight_ && player_ && player_->currentItem() && player_->rate() != 0;
    if (looks == (timer_ != nullptr)) return;
    if (!looks) {
        std::exchange(timer_, nullptr)->invalidate();
        return;
    }
    const double frameTime = 1.0 / player_->currentItem()->asset()->frameRate();
    // The layer ends the timer before it goes, so the timer may hold it plainly.
    timer_ = ui::Timer::scheduled(frameTime, true, [this](ui::Timer&) {
        lookAtFrame();
        watch();  // a player that stopped by itself (the end of an item) is no longer looked at
    });
}

void PlayerLayer::lookAtFrame() {
    if (!player_ || !player_->currentItem() || !inSight_) return;
    const unsigned long long frames = ui::FrameRenderer::framesRendered();
    if (requestedAt_ && frames > *requestedAt_) {
        // If the request was made at count 100, a seenAt_ of 100 or less once the count has passed
        // 100 means that nothing drew the layer in between.
        if (seenAt_ <= *requestedAt_) {
            // Drawn again when it comes back into sight, whatever it showed before.
            inSight_ = false;
            requestedAt_.reset();
            setNeedsDisplay();
            // inSight_ is already false here, because the notification this posts leads back into
            // lookAtFrame() and watch(), which must find the new state.
            player_->setSeenBy(this, false);
            return;
        }
        requestedAt_.reset();
    }
    const long long index = player_->currentItem()->frames().indexAt(player_->currentTime());
    // No request is made for an unchanged frame, so a layer with nothing new to draw is not
    // mistaken for an unseen one.
    if (index == displayed_) return;
    setNeedsDisplay();
    if (!requestedAt_) requestedAt_ = frames;
}

void PlayerLayer::seen() const {
    seenAt_ = ui::FrameRenderer::framesRendered();
    if (inSight_) return;
    inSight_ = true;
    player_->setSeenBy(this, true);
}

// A covered layer skips its picture and so comes to count as out of sight; the sublayer reports
// for itself, and one layer in sight is enough to keep a loop moving.
bool PlayerLayer::isCoveredBySublayer() const {
    for (const auto& sublayer : sublayers()) {
        const auto* other = dynamic_cast<const PlayerLayer*>(sublayer.get());
        if (!other || other->player_ != player_ || other->isHidden() || other->opacity() < 1 ||
            other->videoGravity() != ui::ContentsGravity::resizeAspectFill || !other->transform().isIdentity())
            continue;
        const core::Rect2D covered = other->frame();
        const core::Rect2D b = bounds();
        if (covered.minX() <= b.minX() && covered.minY() <= b.minY() && covered.maxX() >= b.maxX() &&
            covered.maxY() >= b.maxY())
            return true;
    }
    return false;
}

std::optional<ui::Layer::ShownPicture> PlayerLayer::shownPicture(const ui::LayerState& shown) const {
    if (!player_ || !player_->currentItem() || isCoveredBySublayer()) return ShownPicture{};
    auto& frames = player_->currentItem()->frames();
    const double time = player_->currentTime();
    auto frame = frames.frameAt(time);
    if (!frame) return ShownPicture{};
    // Set only when a frame came, so after a failed read the next look asks again.
    displayed_ = frames.indexAt(time);
    seen();
    // Placed by the movie's own shape, whatever size its frames are decoded at.
    const core::Rect2D rect = placedRect(player_->currentItem()->asset()->naturalSize(), shown.bounds, gravity_);
    return ShownPicture{std::move(frame), rect, true};  // movie frames are opaque
}

void PlayerLayer::pictureShownAt(int width, int height) const {
    if (player_ && player_->currentItem()) player_->currentItem()->frames().setShownSize(std::pair{width, height});
}

void PlayerLayer::drawInContext(ui::GraphicsContext& context, const ui::LayerState& shown) const {
    const auto picture = shownPicture(shown);
    if (!picture || !picture->pixels) return;
    context.saveGState();
    // With resizeAspectFill the picture's rectangle can reach beyond the bounds.
    context.clipToRect(shown.bounds);
    context.drawBitmap(*picture->pixels, picture->rect);
    context.restoreGState();
}

}  // namespace pellix::media
