#pragma once
#include "render/RenderingResources.hpp"

namespace pellix {

// Turns a face crop and the parsing model's teeth mask into the mask the teeth build cleans up:
// within the mask, the pixels that the teeth lookup barely changes (teeth are already near
// white) stay, lips and gums fall away.
class ColorDifference_Metal {
public:
    ColorDifference_Metal();

    gpu::RenderPipelineStatePtr pipelineState;
    RenderingResources* resources;

    // A new texture of the source's size; committed without waiting. No source is fatal.
    gpu::TexturePtr differenceTexture(const gpu::TexturePtr& source, const gpu::TexturePtr& mask);
};

}  // namespace pellix
