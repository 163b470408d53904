#pragma once
#include <filesystem>
#include <memory>

#include "platform/core/NotificationCenter.hpp"
#include "platform/media/Player.hpp"
#include "platform/media/PlayerLayer.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {
class Timer;
}

namespace pellix {

// What a looping video view tells its owner; both are optional.
class ZVRPlayerLooperDelegate {
public:
    virtual ~ZVRPlayerLooperDelegate() = default;
    // Every hundredth of a second while playing: progress 0…1, current time and duration in seconds.
    virtual void updateWithPlayerProgress(double progress, double currentTime, double duration) {}
    // Once each time the player is found not playing (paused, stopped or failed), not on every tick.
    virtual void playerDidStopPlaying() {}
};

// A view that plays one movie file in an endless loop filling its bounds (aspect fill), and
// reports the playing position to its delegate. Its own layer is a player layer; a second one,
// `pLayer`, shows the movie. The progress timer runs while the player plays and there is a
// delegate to tell: it ends once it has reported a stop, while the loop stands still out of sight
// or once the delegate is gone, and starts again when the player is played, the loop goes on or a
// delegate is given. It ends with the view.
// Main thread only.
class ZVRPlayerLooper : public ui::View {
public:
    explicit ZVRPlayerLooper(core::Rect2D frame = {});
    ~ZVRPlayerLooper() override;

    std::shared_ptr<media::Player> player() const;
    void setPlayer(std::shared_ptr<media::Player> player);

    // Builds the player and the loop and starts the progress timer; does not play. A file that
    // cannot be played leaves the view empty and says why.
    core::Result<bool> createPlayerforViewForURL(const std::filesystem::path& url);
    void play();
    void pause();
    // Pauses and goes back to the start.
    void stop();
    bool playerIsPlaying() const;
    void updateTimer();
    void updateProgress();
    void clearMemory();

    // The delegate, held weakly.
    const std::weak_ptr<ZVRPlayerLooperDelegate>& delagte() const { return delagte_; }
    void setDelagte(std::weak_ptr<ZVRPlayerLooperDelegate> delegate);

    const std::shared_ptr<media::PlayerItem>& avPlayerItem() const { return avPlayerItem_; }
    const std::shared_ptr<media::PlayerLayer>& pLayer() const { return pLayer_; }
    const std::shared_ptr<media::PlayerLooper>& looper() const { return looper_; }
    const std::shared_ptr<media::Player>& qPlayer() const { return qPlayer_; }
    const std::shared_ptr<media::PlayerItemVideoOutput>& avPlayerItemOutput() const { return avPlayerItemOutput_; }
    bool hasProgressTimer() const { return timerProgress_ != nullptr; }

    void layoutSubviews() override;

    // The view's own layer, which shows the movie where `pLayer` does not cover it.
    media::PlayerLayer& playerLayer() const { return static_cast<media::PlayerLayer&>(layer()); }

private:
    // Ends the progress timer until something is to be reported again.
    void restTimer();

    std::shared_ptr<media::PlayerItem> avPlayerItem_;
    std::shared_ptr<media::PlayerLayer> pLayer_;
    std::shared_ptr<media::PlayerLooper> looper_;
    std::shared_ptr<media::Player> qPlayer_;
    std::shared_ptr<media::PlayerItemVideoOutput> avPlayerItemOutput_;
    std::weak_ptr<ZVRPlayerLooperDelegate> delagte_;
    std::shared_ptr<ui::Timer> timerProgress_;
    std::shared_ptr<core::ObserverToken> timeLine_;
    bool stopReported_ = false;
};

}  // namespace pellix
