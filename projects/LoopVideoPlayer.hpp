#pragma once
#include <filesystem>
#include <memory>
#include <optional>

#include "foundation/ZVRPlayerLooper.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/ImageView.hpp"

namespace pellix {

// A still picture under a looping video that fills the view. Until the video draws (or when it
// cannot be decoded) the still shows. Playback pauses while the app is in the background (nothing
// is decoded or drawn for a minimised window) and goes on when the app becomes active again; a
// video stopped before (its screen covered by another) stays stopped. Main thread only.
class LoopVideoPlayer : public ui::View {
public:
    explicit LoopVideoPlayer(core::Rect2D frame = {}) : ui::View(frame) {}

    std::optional<std::filesystem::path> urlVideo;
    img::ImagePtr imgThumb;
    // The size whose aspect ratio frames the player; `setupPlayer` needs it.
    std::optional<core::Size2D> videoSize;
    const std::shared_ptr<ui::ImageView>& imgViewThumb() const { return imgViewThumb_; }
    const std::shared_ptr<ZVRPlayerLooper>& playerView() const { return playerView_; }

    // Builds the still and the player anew; a video that cannot be played leaves the still.
    void setupPlayer();
    void play();
    void activePlayer();
    // Plays, or stops and goes back to the start; nothing without a player.
    void setPlaying(bool playing);
    void removePlayer();

    // The largest rectangle of the size's shape centred in the rectangle.
    static core::Rect2D fittedFrame(core::Size2D size, const core::Rect2D& rect);
    // The fit turned into a fill: covering the rectangle, centred on it.
    static core::Rect2D playerFrame(core::Size2D size, const core::Rect2D& rect);

private:
    std::shared_ptr<ui::ImageView> imgViewThumb_;
    std::shared_ptr<ZVRPlayerLooper> playerView_;
    std::shared_ptr<core::ObserverToken> activeObserver_, backgroundObserver_;
    bool resumesWhenActive_ = false;  // the background paused it
};

}  // namespace pellix
