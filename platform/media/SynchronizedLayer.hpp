#pragma once
#include <memory>

#include "platform/media/Player.hpp"
#include "platform/ui/Layer.hpp"

namespace pellix::ui {
class Timer;
}

namespace pellix::media {

// A layer whose sublayers' animations run on a player item's time line instead of the clock's:
// they move while the item plays, stand still while it pauses and jump when it seeks. As with any
// layer synchronised to a movie, an animation meant for it begins at a time of the item (a begin
// time of 0 would be the clock's now, long past the movie's end) and is kept when it ends.
class SynchronizedLayer : public ui::Layer {
public:
    static std::shared_ptr<SynchronizedLayer> make(std::shared_ptr<PlayerItem> item);
    explicit SynchronizedLayer(std::shared_ptr<PlayerItem> item);
    ~SynchronizedLayer() override;

    const std::shared_ptr<PlayerItem>& playerItem() const { return item_; }
    double sublayerTime(double) const override { return item_ ? item_->currentTime() : 0; }

private:
    // Redraws whenever the item's time has moved, looking once per frame of the movie.
    void watch();

    std::shared_ptr<PlayerItem> item_;
    std::shared_ptr<ui::Timer> timer_;
    double shownTime_ = -1;
};

}  // namespace pellix::media
