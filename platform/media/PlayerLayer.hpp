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
// same player wholly covers draws nothing, so one picture is never drawn twice.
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

    bool drawsContent() const override { return player_ != nullptr; }
    // The frame the player is at, placed by the gravity.
    std::optional<ShownPicture> shownPicture(const ui::LayerState& shown) const override;
    // The item's next frames are decoded at the size shown.
    void pictureShownAt(int width, int height) const override;
    void drawInContext(ui::GraphicsContext& context, const ui::LayerState& shown) const override;

private:
    bool isCoveredBySublayer() const;
    // Looks once per frame while the player plays, and not at all while it is paused.
    void watch();
    // Redraws when the player is at another frame than the one drawn.
    void lookAtFrame();

    std::shared_ptr<Player> player_;
    ui::ContentsGravity gravity_ = ui::ContentsGravity::resizeAspect;
    std::shared_ptr<ui::Timer> timer_;
    std::shared_ptr<core::ObserverToken> timeLine_;
    mutable long long displayed_ = -1;
};

// Where a picture of a size lands in bounds under a gravity (the resize gravities only; the
// others place it at its own size in the centre).
core::Rect2D placedRect(core::Size2D picture, const core::Rect2D& bounds, ui::ContentsGravity gravity);

}  // namespace pellix::media
