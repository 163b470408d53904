#include "platform/media/SynchronizedLayer.hpp"

#include "platform/ui/Timer.hpp"

namespace pellix::media {

std::shared_ptr<SynchronizedLayer> SynchronizedLayer::make(std::shared_ptr<PlayerItem> item) {
    auto layer = std::make_shared<SynchronizedLayer>(std::move(item));
    layer->watch();
    return layer;
}

SynchronizedLayer::SynchronizedLayer(std::shared_ptr<PlayerItem> item) : item_(std::move(item)) {}

SynchronizedLayer::~SynchronizedLayer() {
    if (timer_) timer_->invalidate();
}

void SynchronizedLayer::watch() {
    if (!item_) return;
    // The layer ends the timer before it goes, so the timer may hold it plainly.
    timer_ = ui::Timer::scheduled(1.0 / item_->asset()->frameRate(), true, [this](ui::Timer&) {
        const double time = item_->currentTime();
        if (time == shownTime_) return;
        shownTime_ = time;
        changed();
    });
}

}  // namespace pellix::media
