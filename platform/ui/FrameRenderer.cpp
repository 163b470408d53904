/*
 * Records a view's layers as a display list, compares it with the list last shown and repaints
 * only the difference in a frame kept between calls.
 */
#include "platform/ui/FrameRenderer.hpp"

#include "platform/ui/Compositor.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {

namespace {
unsigned long long rendered = 0;  // main thread only
}  // namespace

unsigned long long FrameRenderer::framesRendered() { return rendered; }

const img::Bitmap* FrameRenderer::render(const View& view, double scale) {
    // Counted before recording, so content asked for while recording already sees this frame's
    // number.
    ++rendered;
    auto recording = Compositor::record(view.layer(), scale, view.bounds());
    if (!recording) {
        // Forgetting the old list makes the next frame with an area draw in full.
        shown_.reset();
        frame_ = img::Bitmap();
        drawn_.clear();
        moved_.reset();
        return nullptr;
    }
    const raster::Premul black{0, 0, 0, 255};
    const raster::IRect whole{0, 0, recording->width, recording->height};
    if (!shown_ || scale != scale_ || frame_.width() != recording->width || frame_.height() != recording->height) {
        frame_ = recording->list.render(recording->width, recording->height, black);
        drawn_ = {whole};
        moved_.reset();
    } else {
        auto update = recording->list.updateFrom(*shown_, whole);
        // Old pixels move first; the other way round, freshly drawn ones would be shifted too.
        if (update.shift) DisplayList::shiftPixels(frame_, *update.shift);
        drawn_ = std::move(update.regions);
        moved_.reset();
        if (update.shift) moved_ = update.shift->area;
        recording->list.redraw(frame_, drawn_, black);
    }
    // Replaced only now, since updateFrom needed the previous list.
    shown_ = std::move(recording->list);
    scale_ = scale;
    return &frame_;
}

std::vector<raster::IRect> FrameRenderer::changedRegions() const {
    std::vector<raster::IRect> regions = drawn_;
    if (moved_) regions.push_back(*moved_);
    return regions;
}

}  // namespace pellix::ui
