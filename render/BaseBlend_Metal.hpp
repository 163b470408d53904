#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/gpu/Drawable.hpp"
#include "render/MetalShader.hpp"
#include "render/TextureDrawShader_Metal.hpp"

namespace pellix {

// Base of every tool pass. It owns two textures of the canvas size: `currentBlendTexture`, the
// picture the pass works on, and `blendTexture`, which receives the pass's result. The basic draw
// runs the pass's fragment function over the whole result texture with texture 0 the input
// picture, texture 1 the current picture and texture 2 the mask (the brush stroke).
class BaseBlend_Metal : public MetalShader {
public:
    BaseBlend_Metal(std::string vertexFunction, std::string fragmentFunction, core::Size2D size);

    gpu::TexturePtr blendTexture;
    gpu::TexturePtr currentBlendTexture;
    core::Size2D size;
    std::shared_ptr<TextureDrawShader_Metal> textureDrawer;

    // The pipeline, then both textures; a pass is never resized.
    void initialise() override;

    // The textures; asking for an absent one is fatal.
    virtual gpu::TexturePtr blenedTexture() const;
    virtual gpu::TexturePtr currentTexture() const;
    // The last result becomes the current picture; the old current texture receives the next result.
    virtual void switchTexture();

    // Clears the result texture and draws the pass's fragment function over it; the mask may be
    // absent. Committed without waiting.
    virtual void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture);
    // Passes that show their result straight on the screen draw here; the base draws nothing.
    virtual void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture,
                                 const std::shared_ptr<gpu::Drawable>& drawable);
    // Face passes read, and may rewrite, the current face's landmark points (pairs x, y).
    virtual void updateLandmarks(std::vector<float>& landmarks);
};

}  // namespace pellix
