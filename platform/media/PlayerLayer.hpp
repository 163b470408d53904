#pragma once
#include <memory>

#include "platform/core/NotificationCenter.hpp"
#include "platform/media/Player.hpp"
#include "platform/ui/Layer.hpp"

namespace pellix::ui {
class Timer;
}

namespace pellix::media {

// Shows the frame its player is at, placed by its gravity (as large as fits by default; aspect
// fill covers the bounds and is cut to them). While its player plays it looks at the player's
// time once per frame of the movie and redraws when the frame changed; a paused player costs it
// nothing until the player is played or sought again. A player layer that a sublayer showing the
// same player wholly covers draws nothing, so one picture is never drawn twice. A layer asked to
// redraw whose picture the next frame a host draws does not ask for is out of sight (covered by
// another screen, scrolled away, hidden): it stops looking, tells its player, and no frame of its
// is decoded until a frame asks for its picture again.
class PlayerLayer : public ui::Layer {
public:
    PlayerLayer() = default;
    ~PlayerLayer() override;

    const std::shared_ptr<Player>& player() const { return player_; }
    void setPlayer(std::shared_ptr<Player> player);
    ui::ContentsGravity videoGravity() const { return gravity_; }
    void setVideoGravity(ui::ContentsGravity gravity);
    // The frame index last drawn, or −1.
    long long displayedFrame() const { return displayed_; }
    // Whether it looks at its player once a frame (it plays, in sight).
    bool isWatching() const { return timer_ != nullptr; }

    bool drawsContent() const override { return player_ != nullptr; }
    // The frame the player is at, placed by the gravity.
    std::optional<ShownPicture> shownPicture(const ui::LayerState& shown) const override;
    // The item's next frames are decoded at the size shown.
    void pictureShownAt(int width, int height) const override;
    void drawInContext(ui::GraphicsContext& context, const ui::LayerState& shown) const override;

private:
    bool isCoveredBySublayer() const;
    // Looks once per frame while the player plays and the layer is in sight, and not at all
    // otherwise.
    void watch();
    // Redraws when the player is at another frame than the one drawn, unless the frame drawn
    // since the last such request did not show the layer.
    void lookAtFrame();
    // A frame being drawn asks for the picture; one that comes back into sight tells its player,
    // which has it look again.
    void seen() const;

    std::shared_ptr<Player> player_;
    ui::ContentsGravity gravity_ = ui::ContentsGravity::resizeAspect;
    std::shared_ptr<ui::Timer> timer_;
    std::shared_ptr<core::ObserverToken> timeLine_;
    mutable long long displayed_ = -1;
    mutable bool inSight_ = true;
    // The frame count when the layer last asked to be redrawn (while no frame drawn since has
    // answered), and when a frame last asked for its picture.
    std::optional<unsigned long long> requestedAt_;
    mutable unsigned long long seenAt_ = 0;
};

// Where a picture of a size lands in bounds under a gravity (the resize gravities only; the
// others place it at its own size in the centre).
core::Rect2D placedRect(core::Size2D picture, const core::Rect2D& bounds, ui::ContentsGravity gravity);

}  // namespace pellix::media
