#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "app/ZVTimeLabel.hpp"
#include "foundation/ViewControllerProtocol.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"
#include "platform/media/Player.hpp"
#include "platform/media/PlayerLayer.hpp"
#include "platform/media/SynchronizedLayer.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {
class Timer;
}

namespace pellix {

class ZVRBasePlayerView;

// A movie made for export: its composition (the asset), the video composition it plays with and
// its audio mix.
struct VideoExportModel {
    std::shared_ptr<const media::VideoAsset> composition;
    std::shared_ptr<const media::VideoComposition> avVidCompositionPlayable;
    std::shared_ptr<const media::AudioMix> audioMix;
};

// What an owner may drive a video view with.
class PlayerViewProtocol {
public:
    virtual ~PlayerViewProtocol() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void seekTime(double seconds) = 0;
};

// A view that plays one movie in its own player layer, with an optional snapshot overlay that
// stays until the movie is ready (faded out in half a second, once per item) or at most three
// seconds, progress labels and bars its owner wires in, and an end that pauses on the last frame
// or rewinds to the first. Main thread only.
class ZVRBasePlayerView : public ui::View, public PlayerViewProtocol {
public:
    explicit ZVRBasePlayerView(core::Rect2D frame = {});
    ~ZVRBasePlayerView() override;

    // Builds a new item and player for the movie file (no frame grabs from this form); a file that
    // cannot be played leaves the view without a player and says why.
    core::Result<bool> createPlayerWithURL(const std::filesystem::path& url, bool shouldSetPlayer);
    // The same from an opened asset, with a frame output for grabs.
    void setupWith(std::shared_ptr<const media::VideoAsset> asset, bool shouldSetPlayer);
    // From the model's composition, video composition and audio mix, at progress 0; nothing
    // without a model.
    void setup(std::shared_ptr<const VideoExportModel> exportModel, bool shouldSetPlayer);
    void updatePlayerAndPlayerItemWithAsset(std::shared_ptr<const media::VideoAsset> asset,
                                            std::shared_ptr<const media::VideoComposition> videoComposition,
                                            std::shared_ptr<const media::AudioMix> audioMix, bool shouldSetPlayer);
    void updateAudioMix(std::shared_ptr<const media::AudioMix> audioMix);

    void play() override { makePlayerActive(); }
    void pause() override { makePlayerDeactive(); }
    void stop() override;
    void seekTime(double seconds) override;
    virtual void makePlayerActive();
    virtual void makePlayerDeactive();
    void playAction();
    // Plays once the item is ready, at the latest after three seconds.
    void makePlayerActiveWhenPlayerItemReadyForPlay();

    double getCurrentTime() const;
    const std::shared_ptr<media::PlayerItem>& getAVPlayerItem() const { return avPlayerItem_; }
    bool getIsPLayerItemReadyForPlay() const { return isPLayerItemReadyForPlay_; }
    void setPlayerVolume(double volume) { volume_ = static_cast<float>(volume); }
    float playerVolume() const { return volume_; }
    void changePlayerMutedState(bool muted) { muted_ = muted; }
    bool isMuted() const { return muted_; }
    std::shared_ptr<media::Player> player() const;
    void setPlayer(std::shared_ptr<media::Player> player);

    // The frame at the item's current time; none for a player built from a file location.
    img::ImagePtr getAVPlayerScreenshot();
    // Covers the player, in its superview, with a grab of the current frame (aspect fit; black
    // without one) until the item is ready.
    void createCurrentPlayerSnapshot();
    // The same with a given picture, on the player background colour (black without one).
    void setCurrentPlayerSnapshot(img::ImagePtr picture);
    void enableCurrenPlayerScreenShot(bool enable);
    // Hosts an animation layer in a layer timed by the current item: its animations follow the
    // movie, pausing and seeking with it. Centred, at its own size.
    void addCalayer(std::shared_ptr<ui::Layer> animationLayer);
    // The colour named "PlayerBackground", behind a given snapshot.
    static ui::Color playerBackground();

    void removeCurrentPlayerItemFromPlayer();
    void clearPlayerView();
    void clearMemory();
    // Observes the app resigning and becoming active; again is a no-op, so each event comes once.
    void registerNotification();
    void addGesturesToView();
    void forceRemoveImgViewPlayerSnapshot();
    void timeController();
    void removePlayerTimeObserver();
    void setPlayerProgress(double seconds);
    void updateProgressWithCurrentTime(double current, double end);
    void tapDetected();

    bool isPlayerActive = false;
    bool boolShouldPauseAtEnd = false;
    bool boolDisableUserInteraction = false;
    std::weak_ptr<ViewControllerProtocol> viewCtrlDelegate;
    std::weak_ptr<ui::Button> playButton;
    std::weak_ptr<ZVTimeLabel> lblSeekTimeEnd, lblSeekTimeStart;
    std::weak_ptr<ui::View> progressForgroundView, progressBackgroundView;
    std::optional<ui::ContentsGravity> videoGravity;
    std::shared_ptr<const VideoExportModel> model;

    const std::shared_ptr<ui::ImageView>& imgViewPlayerSnapshot() const { return imgViewPlayerSnapshot_; }
    const std::shared_ptr<ui::ImageView>& imgViewPlayerCurrentFrame() const { return imgViewPlayerCurrentFrame_; }
    const std::shared_ptr<media::SynchronizedLayer>& synchronizedLayer() const { return synchronizedLayer_; }
    // The timer that looks at the movie's progress and end; none while nothing needs a look.
    const std::shared_ptr<ui::Timer>& timeObserver() const { return idTimeObserver_; }
    media::PlayerLayer& playerLayer() const { return static_cast<media::PlayerLayer&>(layer()); }

protected:
    // The end of the item, on the main queue: pause on the last frame or rewind, then tell the owner.
    virtual void playerItemDidReachEnd();
    // The app resigns active: the view pauses, and the full view tells its owner.
    virtual void appWillResignActive();
    // What the snapshot overlay shows besides the picture when it is made.
    virtual void decorateSnapshotOverlay(ui::ImageView&) {}
    // Progress while playing: the full view tells its owner.
    virtual void reportProgress(double current);
    // Whether progress reports reach anyone: the full view's owner, while there is one.
    virtual bool takesProgress() const { return owner() != nullptr; }
    std::shared_ptr<ViewControllerProtocol> owner() const { return viewCtrlDelegate.lock(); }

private:
    std::weak_ptr<ZVRBasePlayerView> weakSelf();
    void buildItem(std::shared_ptr<const media::VideoAsset> asset, bool withOutput, bool shouldSetPlayer);
    void itemBecameReady(const std::shared_ptr<media::PlayerItem>& item);
    void removeSnapshotOverlay();
    // The overlay made when missing, showing the picture over a background, placed over the player.
    void showSnapshotOverlay(const img::ImagePtr& picture, ui::Color background, bool decorate);
    void watchForEnd();
    // Whether anything shows the progress (time labels, bars) or is told it.
    bool showsProgress() const;

    std::shared_ptr<media::Player> avPlayer_;
    std::shared_ptr<media::PlayerItem> avPlayerItem_;
    std::shared_ptr<media::PlayerItemVideoOutput> avPlayerItemVideoOutput_;
    bool isProgressComponentsVisible_ = false;
    img::ImagePtr imgPlayerSnapshot_;
    bool isPLayerItemReadyForPlay_ = false;
    std::mutex fadeMutex_;
    bool isAnimationBlockInitiated_ = false;  // the ready fade has begun for the current item
    bool endReported_ = false;
    std::shared_ptr<ui::ImageView> imgViewPlayerSnapshot_;
    std::shared_ptr<ui::ImageView> imgViewPlayerCurrentFrame_;
    std::shared_ptr<media::SynchronizedLayer> synchronizedLayer_;
    std::shared_ptr<ui::Timer> idTimeObserver_;
    std::shared_ptr<ui::Timer> overlayTimeout_;
    std::shared_ptr<ui::Timer> playWhenReady_;
    std::vector<std::shared_ptr<core::ObserverToken>> appObservers_;
    float volume_ = 1;
    bool muted_ = false;
};

// The slim video view of the tutorial cards: a play button that shows while paused, and an end
// that rewinds, shows the button and tells the owner.
class PlayerView : public ZVRBasePlayerView {
public:
    using ZVRBasePlayerView::ZVRBasePlayerView;
    void makePlayerActive() override;
    void makePlayerDeactive() override;

protected:
    void playerItemDidReachEnd() override;
    void appWillResignActive() override;
    void reportProgress(double current) override;
    bool takesProgress() const override;
    // A large white spinner, turning, until the overlay goes.
    void decorateSnapshotOverlay(ui::ImageView& overlay) override;
};

}  // namespace pellix
