#pragma once
#include <functional>
#include <memory>
#include <mutex>

#include "platform/gpu/Texture.hpp"

namespace pellix::gpu {

class DrawableLayer;

// A texture to draw the next frame of a layer into; presenting publishes it to the layer.
class Drawable {
public:
    Drawable(TexturePtr texture, std::weak_ptr<DrawableLayer> layer) : texture_(std::move(texture)), layer_(std::move(layer)) {}
    const TexturePtr& texture() const { return texture_; }
    void present();

private:
    TexturePtr texture_;
    std::weak_ptr<DrawableLayer> layer_;
};

// The on-screen surface a view shows GPU output through (what the compositor reads).
class DrawableLayer : public std::enable_shared_from_this<DrawableLayer> {
public:
    void setDrawableSize(int width, int height);
    int drawableWidth() const { return width_; }
    int drawableHeight() const { return height_; }

    // A texture of the drawable size that is not the one on screen; null for an empty size.
    std::shared_ptr<Drawable> nextDrawable();
    // The last presented frame, kept readable.
    TexturePtr presentedTexture() const;
    // Called on the presenting thread after each present (the host redraws).
    std::function<void()> onPresent;

private:
    friend class Drawable;
    void publish(const TexturePtr& texture);

    mutable std::mutex mutex_;
    int width_ = 0, height_ = 0;
    TexturePtr frames_[2];
    TexturePtr presented_;
};

}  // namespace pellix::gpu
