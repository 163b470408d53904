#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/image/Bitmap.hpp"
#include "platform/media/VideoAsset.hpp"

namespace pellix::media {

class Player;
class PlayerItem;

// A stretch of a movie's time line, in seconds.
struct TimeRange {
    double start = 0;
    double duration = 0;
    double end() const { return start + duration; }
};

// Hands out the frames of the item it is added to as BGRA pictures ('BGRA' is the only pixel
// format there is), for whoever draws them.
class PlayerItemVideoOutput {
public:
    static constexpr std::uint32_t pixelFormatBGRA = 0x42475241;  // 'BGRA'

    explicit PlayerItemVideoOutput(std::uint32_t pixelFormat = pixelFormatBGRA);
    std::uint32_t pixelFormat() const { return pixelFormat_; }

    // Whether the frame at the item time differs from the last one handed out.
    bool hasNewPixelBufferForItemTime(double itemTime) const;
    // The frame at the item time, which stays as it is; none before the output joins an item.
    std::shared_ptr<const img::Bitmap> copyPixelBufferForItemTime(double itemTime);

private:
    friend class PlayerItem;
    std::uint32_t pixelFormat_;
    PlayerItem* item_ = nullptr;
    long long lastIndex_ = -1;
};

// How a composition lays its video out: the duration of one of its frames and the size it renders
// at. Kept with the item that plays it for whoever renders or exports the composition; playback
// here shows the asset's own frames.
struct VideoComposition {
    double frameDuration = 1.0 / 30;
    core::Size2D renderSize;
};

// The volume of each audio track of an item. Movies play without sound here; the mix is kept with
// the item for whoever exports it.
struct AudioMix {
    struct InputParameters {
        int trackID = 0;
        double volume = 1;
    };
    std::vector<InputParameters> inputParameters;
};

// What a player plays: an asset, its frames, and the outputs that take them.
class PlayerItem {
public:
    explicit PlayerItem(std::shared_ptr<const VideoAsset> asset);
    ~PlayerItem();
    PlayerItem(const PlayerItem&) = delete;
    PlayerItem& operator=(const PlayerItem&) = delete;

    const std::shared_ptr<const VideoAsset>& asset() const { return asset_; }
    double duration() const { return asset_->duration(); }
    // Where the player playing it stands (seconds); 0 when no player plays it.
    double currentTime() const;

    void addOutput(const std::shared_ptr<PlayerItemVideoOutput>& output);
    const std::vector<std::shared_ptr<PlayerItemVideoOutput>>& outputs() const { return outputs_; }
    VideoFrameReader& frames() { return frames_; }

    std::shared_ptr<const VideoComposition> videoComposition;
    std::shared_ptr<const AudioMix> audioMix;

private:
    friend class Player;
    std::shared_ptr<const VideoAsset> asset_;
    VideoFrameReader frames_;
    std::vector<std::shared_ptr<PlayerItemVideoOutput>> outputs_;
    const Player* player_ = nullptr;
};

// Plays one item on the current clock (a manual clock in tests): a rate of 1 plays, 0 pauses.
// Without a loop range it stops at the item's end; with one it starts over at the range's start
// each time it reaches the range's end. Main thread only.
class Player {
public:
    explicit Player(std::shared_ptr<PlayerItem> item);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    const std::shared_ptr<PlayerItem>& currentItem() const { return item_; }
    double rate() const;
    void setRate(double rate);
    void play() { setRate(1); }
    void pause() { setRate(0); }
    // Seconds into the item.
    double currentTime() const;
    // Frame-exact here: the tolerances are kept for callers and never widen the landing point.
    void seekToTime(double seconds, double toleranceBefore = std::numeric_limits<double>::infinity(),
                    double toleranceAfter = std::numeric_limits<double>::infinity());
    // Why the item cannot play; none while it can.
    const std::optional<std::string>& error() const { return error_; }

    bool preventsDisplaySleepDuringVideoPlayback = true;

    const std::optional<TimeRange>& loopRange() const { return loop_; }
    void setLoopRange(std::optional<TimeRange> range);

    // The layers that show the player say whether their pictures are in sight, and forget the
    // player when they no longer show it. While it loops and every layer that said so is out of
    // sight (another screen covers them, or they are scrolled away), its time line stands still,
    // and goes on from there once one is seen again: an endless loop nobody sees has no end
    // anyone waits for, and no frame of it need be decoded meanwhile.
    void setSeenBy(const void* layer, bool inSight);
    void forgetLayer(const void* layer);
    // Whether its time line stands still for that reason.
    bool isHeldOutOfSight() const;

    // Posted, with the player as sender, when the rate is set, the player seeks or a layer showing
    // it comes into or goes out of sight: what shows its frames looks again then, and need not
    // look while the player is paused.
    static constexpr const char* timeLineChangedNotification = "PlayerTimeLineChangedNotification";

private:
    // Where the time line stands now, stopping it at the item's end when it does not loop.
    void settle() const;
    // The rate the time line moves at: none while held out of sight.
    double flowRate() const { return isHeldOutOfSight() ? 0 : rate_; }

    std::shared_ptr<PlayerItem> item_;
    std::optional<TimeRange> loop_;
    std::optional<std::string> error_;
    mutable double rate_ = 0;
    mutable double anchorTime_ = 0;   // item time at anchorClock_
    mutable double anchorClock_ = 0;
    std::vector<std::pair<const void*, bool>> seenBy_;  // each layer that said, and whether it is in sight
};

// Repeats a player's item over a time range for as long as the looper lives (or until looping is
// turned off).
class PlayerLooper {
public:
    PlayerLooper(std::shared_ptr<Player> player, std::shared_ptr<PlayerItem> templateItem, TimeRange range);
    ~PlayerLooper();
    void disableLooping();
    const TimeRange& timeRange() const { return range_; }

private:
    std::weak_ptr<Player> player_;
    TimeRange range_;
};

}  // namespace pellix::media
