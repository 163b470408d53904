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
    Drawable(TexturePtr texture, std::weak_ptr<DrawableLayer> layer, Region redrawArea)
        : texture_(std::move(texture)), layer_(std::move(layer)), redrawArea_(redrawArea) {}
    const TexturePtr& texture() const { return texture_; }
    // The part of the texture the frame draws: outside it the texture already holds the frame on
    // screen when it was handed out, and drawing there is a caller's fault (the layer would no
    // longer know where its frames differ).
    Region redrawArea() const { return redrawArea_; }
    void present();

private:
    TexturePtr texture_;
    std::weak_ptr<DrawableLayer> layer_;
    Region redrawArea_;
};

// The on-screen surface a view shows GPU output through (what the compositor reads).
class DrawableLayer : public std::enable_shared_from_this<DrawableLayer> {
public:
    void setDrawableSize(int width, int height);
    int drawableWidth() const { return width_; }
    int drawableHeight() const { return height_; }

    // A texture of the drawable size that is not the one on screen; null for an empty size.
    // Its whole texture is to be drawn.
    std::shared_ptr<Drawable> nextDrawable();
    // The same for a frame that changes only `changing` (pixels) of the one on screen: the texture
    // holds the frame on screen elsewhere (only where the two textures differ is copied over), and
    // the drawable's redraw area is `changing`, or all of it when there is no frame on screen of
    // this size to keep.
    std::shared_ptr<Drawable> nextDrawable(Region changing);
    // The last presented frame, kept readable.
    TexturePtr presentedTexture() const;
    // Called on the presenting thread after each present (the host redraws).
    std::function<void()> onPresent;

private:
    friend class Drawable;
    void publish(const TexturePtr& texture);
    // The texture of the frame after the one on screen; made when absent.
    TexturePtr& nextFrame();

    mutable std::mutex mutex_;
    int width_ = 0, height_ = 0;
    TexturePtr frames_[2];
    TexturePtr presented_;
    // Where the two frames may differ (the whole size when unknown).
    Region differing_{0, 0, 1 << 30, 1 << 30};
};

}  // namespace pellix::gpu
