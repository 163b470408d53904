/*
 * Sizes the layer's GPU surface from its bounds and contents scale each time a drawable is taken,
 * so a resize takes effect with the next one.
 */
#include "platform/ui/MetalLayer.hpp"

#include <cmath>

namespace pellix::ui {
namespace {
// Rounds down, so 100.5 points at scale 1.5 give 150; non-finite or non-positive products give 0.
// The cap comes before the cast, as converting an out-of-range double to int is undefined.
int pixels(double points, double scale) {
    const double value = std::floor(points * scale);
    return std::isfinite(value) && value > 0 ? static_cast<int>(std::min(value, double(gpu::Device::maxTextureSide))) : 0;
}
}  // namespace

MetalLayer::MetalLayer() : surface_(std::make_shared<gpu::DrawableLayer>()) { setDrawableLayer(surface_); }

int MetalLayer::drawableWidth() const { return pixels(bounds().width(), contentsScale); }

int MetalLayer::drawableHeight() const { return pixels(bounds().height(), contentsScale); }

std::shared_ptr<gpu::Drawable> MetalLayer::nextDrawable() {
    surface_->setDrawableSize(drawableWidth(), drawableHeight());
    return surface_->nextDrawable();
}

std::shared_ptr<gpu::Drawable> MetalLayer::nextDrawable(gpu::Region changing) {
    surface_->setDrawableSize(drawableWidth(), drawableHeight());
    return surface_->nextDrawable(changing);
}

}  // namespace pellix::ui
