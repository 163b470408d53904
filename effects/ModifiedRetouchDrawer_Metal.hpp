#pragma once
#include "render/TextureDrawShader_Metal.hpp"

namespace pellix {

// Keeps a processed picture where a mask is white: the automatic retouch's last step, through the
// skin mask.
class ModifiedRetouchDrawer_Metal : public TextureDrawShader_Metal {
public:
    // The size is the canvas's; the drawer works at any size.
    explicit ModifiedRetouchDrawer_Metal(core::Size2D) : TextureDrawShader_Metal("common_vertex_func", "modifiedRetouch_fragment") {}

    // Into `target` (cleared first): the processed colour where the mask (blue channel) is white,
    // the source where it is black, mixed linearly between. Committed without waiting.
    void applyModifiedRetouchFrom(const gpu::TexturePtr& source, const gpu::TexturePtr& mask,
                                  const gpu::TexturePtr& processed, const gpu::TexturePtr& target);

    // This drawer only mixes; a plain copy draws nothing.
    void drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&, const std::shared_ptr<gpu::Drawable>& = nullptr) {}
};

}  // namespace pellix
