#pragma once
#include <memory>

#include "platform/gpu/Device.hpp"
#include "platform/gpu/Drawable.hpp"
#include "platform/ui/Layer.hpp"

namespace pellix::ui {

// A layer whose content is GPU output: each frame is drawn into the texture of the layer's next
// drawable and shown once that drawable is presented. The drawable size follows the bounds times
// `contentsScale`. The texture of the drawable taken last stays readable until the next-but-one
// drawable is taken: the layer keeps two textures and hands them out in turn.
class MetalLayer : public Layer {
public:
    MetalLayer();

    gpu::DevicePtr device;
    gpu::PixelFormat pixelFormat = gpu::PixelFormat::bgra8Unorm;
    // Kept for callers: every drawable texture here can be read and sampled.
    bool framebufferOnly = true;
    bool opaque = false;

    // Null while the bounds times the scale are under one pixel.
    std::shared_ptr<gpu::Drawable> nextDrawable();
    // A drawable for a frame that changes only `changing` of the one on screen (see DrawableLayer).
    std::shared_ptr<gpu::Drawable> nextDrawable(gpu::Region changing);
    // The drawable size in pixels: the floored bounds size times the contents scale.
    int drawableWidth() const;
    int drawableHeight() const;

private:
    std::shared_ptr<gpu::DrawableLayer> surface_;
};

}  // namespace pellix::ui
