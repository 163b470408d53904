#include "platform/gpu/Drawable.hpp"

namespace pellix::gpu {

void Drawable::present() {
    if (auto layer = layer_.lock()) layer->publish(texture_);
}

void DrawableLayer::setDrawableSize(int width, int height) {
    std::lock_guard lock(mutex_);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    frames_[0].reset();
    frames_[1].reset();
}

std::shared_ptr<Drawable> DrawableLayer::nextDrawable() {
    std::lock_guard lock(mutex_);
    if (width_ <= 0 || height_ <= 0) return nullptr;
    // Two frames in turn: the one on screen stays untouched while the next is drawn.
    TexturePtr& slot = frames_[0] == presented_ ? frames_[1] : frames_[0];
    if (!slot) slot = std::make_shared<Texture>(TextureDescriptor{width_, height_, PixelFormat::bgra8Unorm,
                                                                  usageShaderRead | usageRenderTarget});
    return std::make_shared<Drawable>(slot, weak_from_this());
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
    if (onPresent) onPresent();
}

}  // namespace pellix::gpu
