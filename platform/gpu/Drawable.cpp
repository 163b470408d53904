/*
 * Alternates two textures between screen and drawing. nextDrawable() hands out the one not
 * presented, and presenting makes it the frame on screen, or does nothing once the layer is gone.
 * differing_ carries the area where the two differ from one call to the next, which spares a
 * partial redraw a full copy.
 */
#include "platform/gpu/Drawable.hpp"

#include <cstring>

namespace pellix::gpu {
namespace {
// Larger than a real frame, so it must be clipped before use.
constexpr Region kEverywhere{0, 0, 1 << 30, 1 << 30};
}  // namespace

void Drawable::present() {
    if (auto layer = layer_.lock()) layer->publish(texture_);
}

void DrawableLayer::setDrawableSize(int width, int height) {
    std::lock_guard lock(mutex_);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    // presented_ keeps the old frame readable; its size then tells nextDrawable() whether it can
    // still be built upon.
    frames_[0].reset();
    frames_[1].reset();
    differing_ = kEverywhere;
}

TexturePtr& DrawableLayer::nextFrame() {
    // Two frames in turn: the one on screen stays untouched while the next is drawn.
    TexturePtr& slot = frames_[0] == presented_ ? frames_[1] : frames_[0];
    if (!slot) {
        slot = std::make_shared<Texture>(TextureDescriptor{width_, height_, PixelFormat::bgra8Unorm,
                                                           usageShaderRead | usageRenderTarget});
        differing_ = kEverywhere;
    }
    return slot;
}

std::shared_ptr<Drawable> DrawableLayer::nextDrawable() {
    std::lock_guard lock(mutex_);
    if (width_ <= 0 || height_ <= 0) return nullptr;
    const TexturePtr& slot = nextFrame();
    differing_ = kEverywhere;
    return std::make_shared<Drawable>(slot, weak_from_this(), Region{0, 0, width_, height_});
}

std::shared_ptr<Drawable> DrawableLayer::nextDrawable(Region changing) {
    std::lock_guard lock(mutex_);
    if (width_ <= 0 || height_ <= 0) return nullptr;
    const TexturePtr& slot = nextFrame();
    const Region whole{0, 0, width_, height_};
    const bool keeps = presented_ && presented_ != slot && presented_->width() == width_ && presented_->height() == height_;
    if (!keeps) {
        differing_ = kEverywhere;
        return std::make_shared<Drawable>(slot, weak_from_this(), whole);
    }
    // If the last frame changed x 0 to 9 and this one changes 20 to 29, the first range is copied
    // from the screen and the second becomes the new difference.
    const Region stale = differing_.clippedTo(width_, height_);
    for (int y = stale.y; y < stale.y + stale.height; ++y)
        std::memcpy(slot->row(y) + stale.x * 4, presented_->row(y) + stale.x * 4, std::size_t(stale.width) * 4);
    differing_ = changing.clippedTo(width_, height_);
    return std::make_shared<Drawable>(slot, weak_from_this(), differing_);
}

TexturePtr DrawableLayer::presentedTexture() const {
    std::lock_guard lock(mutex_);
    return presented_;
}

void DrawableLayer::publish(const TexturePtr& texture) {
    {
        std::lock_guard lock(mutex_);
        presented_ = texture;
    }
    // Called after the lock is released, so the callback can ask for presentedTexture() without
    // deadlock.
    if (onPresent) onPresent();
}

}  // namespace pellix::gpu
