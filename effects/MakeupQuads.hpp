#pragma once
#include <vector>

#include "platform/gpu/Texture.hpp"
#include "render/MetalShader.hpp"

namespace pellix {

// The clip-space quad around the bright pixels of a mask texture (red, green or blue at least 50
// of 255), widened by `widen` times its width and height on each side, with the corners in the
// order (left, bottom), (right, bottom), (left, top), (right, top). The whole texture when no
// pixel is bright. Waits for the queue, then reads the mask at full resolution.
std::vector<float> brightBoxQuad(const gpu::TexturePtr& mask, double widen);

// Copies the part of a texture under a clip-space quad onto another texture of the same size,
// pixel for pixel, leaving the rest of the target as it is.
class QuadCopy_Metal : public MetalShader {
public:
    QuadCopy_Metal() : MetalShader("common_vertex_func", "basic_fragment") {}
    void copy(const gpu::TexturePtr& source, const gpu::TexturePtr& target, const std::vector<float>& quad,
              const gpu::CommandBufferPtr& commandBuffer = nullptr);
};

}  // namespace pellix
