#pragma once
#include <array>
#include <memory>
#include <vector>

#include "content/EyelashModel.hpp"
#include "face/FaceData.hpp"
#include "render/BaseBlend_Metal.hpp"

namespace pellix {

// Draws an eyelash look along both upper eyelids of one face: each lash a strip of two quads
// following three landmark points of its eye, blended over the picture at the look's opacity;
// the second eye gets the picture mirrored. Made with
// `MetalShader::make<EyelashBlend_Metal>(size, faceData)`; main thread only.
class EyelashBlend_Metal : public BaseBlend_Metal {
public:
    EyelashBlend_Metal(core::Size2D size, std::shared_ptr<FaceData> faceData);

    std::shared_ptr<FaceData> faceData;
    EyelashModelPtr eyelashModel;
    std::vector<float> vertexDataRight;  // points 8, 10, 12
    std::vector<float> vertexDataLeft;   // points 16, 18, 20

    // Blending on: the strips are laid over the picture by their alpha.
    gpu::RenderPipelineStatePtr makePipelineState(const std::string& vertexFunction,
                                                  const std::string& fragmentFunction) override;

    // Applies the last look again along the current landmark points.
    void redraw();
    // Without face data, a picture or a tune the copied picture stays as it is.
    void applyEyelash(const EyelashModelPtr& model);
    // One strip, drawn over the target as it is. Encoded into the command buffer given, else into
    // one of its own that it commits.
    void renderEyelash(const gpu::TexturePtr& texture, const gpu::TexturePtr& source, const std::array<float, 4>& color,
                       const gpu::TexturePtr& target, const std::vector<float>& vertexData,
                       const std::vector<float>& textureData, const gpu::CommandBufferPtr& commandBuffer, float opacity);

    // The canvas's generic draw has no effect on this pass.
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) override;
};

}  // namespace pellix
