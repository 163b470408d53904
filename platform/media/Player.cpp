/*
 * Works out playback time on demand instead of ticking. The player keeps an item time together
 * with the clock reading it belongs to, and settle() moves that pair up to now. Setting the rate,
 * seeking, looping and layer reports settle first, so time already elapsed counts under the old
 * conditions. Outputs reach their item, and the item its player, through plain back pointers that
 * the destructors clear.
 */
#include "platform/media/Player.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.hpp"
#include "platform/core/NotificationCenter.hpp"

namespace pellix::media {

PlayerItemVideoOutput::PlayerItemVideoOutput(std::uint32_t pixelFormat) : pixelFormat_(pixelFormat) {}

bool PlayerItemVideoOutput::hasNewPixelBufferForItemTime(double itemTime) const {
    return item_ && item_->frames().indexAt(itemTime) != lastIndex_;
}

std::shared_ptr<const img::Bitmap> PlayerItemVideoOutput::copyPixelBufferForItemTime(double itemTime) {
    if (!item_) return nullptr;
    auto frame = item_->frames().frameAt(itemTime);
    if (!frame) return nullptr;
    // Noted only once a frame is really handed out, so a failed read still counts as new on the
    // next query.
    lastIndex_ = item_->frames().indexAt(itemTime);
    return frame;  // frames handed out are never changed: the copy can share the pixels
}

PlayerItem::PlayerItem(std::shared_ptr<const VideoAsset> asset) : asset_(std::move(asset)), frames_(asset_) {}

PlayerItem::~PlayerItem() {
    for (auto& output : outputs_) output->item_ = nullptr;
}

double PlayerItem::currentTime() const { return player_ ? player_->currentTime() : 0; }

void PlayerItem::addOutput(const std::shared_ptr<PlayerItemVideoOutput>& output) {
    if (!output || std::find(outputs_.begin(), outputs_.end(), output) != outputs_.end()) return;
    output->item_ = this;
    outputs_.push_back(output);
}

Player::Player(std::shared_ptr<PlayerItem> item) : item_(std::move(item)) {
    if (!item_) {
        error_ = "no item to play";
        return;
    }
    item_->player_ = this;
    anchorClock_ = core::Clock::current().now();
}

Player::~Player() {
    // A later player of the same item may have taken the pointer over, and then it must stay.
    if (item_ && item_->player_ == this) item_->player_ = nullptr;
}

// With an anchor of 2 s taken at clock 10 and a rate of 1, a call at clock 13 gives 2 + 3 = 5 s.
void Player::settle() const {
    const double now = core::Clock::current().now();
    double t = anchorTime_ + (now - anchorClock_) * flowRate();
    if (loop_ && loop_->duration > 0) {
        // For a range from 2 to 5 s, a time of 9 becomes 2 + fmod(7, 3) = 3, however many rounds
        // went by.
        if (t >= loop_->end()) t = loop_->start + std::fmod(t - loop_->start, loop_->duration);
    } else if (item_ && t >= item_->duration()) {
        t = item_->duration();
        rate_ = 0;  // the end of an item that does not loop stops the player
    }
    anchorTime_ = std::max(0.0, t);
    anchorClock_ = now;
}

double Player::currentTime() const {
    settle();
    return anchorTime_;
}

double Player::rate() const {
    settle();
    return rate_;
}

// Playing from the very end stops again at the next settle unless a loop is set, so seek back
// first.
void Player::setRate(double rate) {
    settle();
    // An item that cannot play, or no item, never plays.
    rate_ = error_ ? 0 : std::max(0.0, rate);
    core::NotificationCenter::defaultCenter().post(timeLineChangedNotification, this);
}

void Player::seekToTime(double seconds, double, double) {
    settle();
    const double end = item_ ? item_->duration() : 0;
    anchorTime_ = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, end);
    core::NotificationCenter::defaultCenter().post(timeLineChangedNotification, this);
}

void Player::setLoopRange(std::optional<TimeRange> range) {
    settle();
    // NaN fails these comparisons too; a rejected range also ends the loop that was set before.
    if (range && !(range->duration > 0 && std::isfinite(range->duration) && range->start >= 0)) range.reset();
    loop_ = range;
}

bool Player::isHeldOutOfSight() const {
    return loop_ && !seenBy_.empty() &&
           std::none_of(seenBy_.begin(), seenBy_.end(), [](const auto& layer) { return layer.second; });
}

void Player::setSeenBy(const void* layer, bool inSight) {
    settle();  // the time line up to now moved as it did
    const auto known = std::find_if(seenBy_.begin(), seenBy_.end(), [&](const auto& l) { return l.first == layer; });
    if (known != seenBy_.end() && known->second == inSight) return;
    if (known != seenBy_.end())
        known->second = inSight;
    else
        seenBy_.emplace_back(layer, inSight);
    core::NotificationCenter::defaultCenter().post(timeLineChangedNotification, this);
}

void Player::forgetLayer(const void* layer) {
    settle();
    // Once no reports are left, a held loop moves on again.
    std::erase_if(seenBy_, [&](const auto& l) { return l.first == layer; });
}

PlayerLooper::PlayerLooper(std::shared_ptr<Player> player, std::shared_ptr<PlayerItem>, TimeRange range)
    : player_(player), range_(range) {
    if (player) player->setLoopRange(range);
}

PlayerLooper::~PlayerLooper() { disableLooping(); }

void PlayerLooper::disableLooping() {
    if (auto player = player_.lock()) player->setLoopRange(std::nullopt);
    // Later calls, the destructor's included, then leave alone any loop range set since.
    player_.reset();
}

}  // namespace pellix::media
