#pragma once
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "platform/gpu/Texture.hpp"
#include "render/BaseBlend_Metal.hpp"
#include "render/MetalShader.hpp"

namespace pellix {

// The clip-space quad around the bright pixels of a mask texture (red, green or blue at least
// `least` of 255), widened by `widen` times its width and height on each side, with the corners in
// the order (left, bottom), (right, bottom), (left, top), (right, top). The whole texture when no
// pixel is bright. Waits for the queue, then reads the mask at full resolution: only inside
// `within` when the mask is known to be zero outside it.
std::vector<float> brightBoxQuad(const gpu::TexturePtr& mask, double widen, int least = 50,
                                 const std::optional<cv::Rect>& within = std::nullopt);

// A render pass into the target in the command buffer, with its pipeline set: loading what the
// target holds, or clearing it to clear black.
std::shared_ptr<gpu::RenderCommandEncoder> beginMakeupPass(const gpu::CommandBufferPtr& buffer, const gpu::TexturePtr& target,
                                                           const gpu::RenderPipelineStatePtr& pipeline,
                                                           gpu::LoadAction load = gpu::LoadAction::load);

// Copies the part of a texture under a clip-space quad onto another texture of the same size,
// pixel for pixel, leaving the rest of the target as it is.
class QuadCopy_Metal : public MetalShader {
public:
    QuadCopy_Metal() : MetalShader("common_vertex_func", "basic_fragment") {}
    void copy(const gpu::TexturePtr& source, const gpu::TexturePtr& target, const std::vector<float>& quad,
              const gpu::CommandBufferPtr& commandBuffer = nullptr);
};

// What a pass drew into its result texture since that texture was last a whole copy of the pass's
// current picture, so that bringing the current picture back costs only those quads. Passes redraw
// a look many times while a slider moves; only a full restore reads the whole picture.
class DrawnQuads {
public:
    // The result becomes the current picture again: whole after `forget` (and at first), else
    // under the quads drawn since, but for a quad the coming draw rewrites from the current
    // picture pixel by pixel anyway.
    void restore(BaseBlend_Metal& pass, QuadCopy_Metal& copier, const std::vector<float>* rewritten = nullptr);
    void add(const std::vector<float>& quad) {
        if (quads_) quads_->push_back(quad);
    }
    // Someone else wrote a texture: the next restore copies the whole picture.
    void forget() { quads_.reset(); }

private:
    std::optional<std::vector<std::vector<float>>> quads_;
};

}  // namespace pellix
