#pragma once
#include <memory>
#include <vector>

#include "platform/gpu/CommandBuffer.hpp"
#include "platform/gpu/Drawable.hpp"

namespace pellix {

// Copies a texture onto a target cleared to transparent black, optionally through the caller's
// vertex and texture coordinates (two floats a vertex, four vertices; empty = the standard quad).
class BasicDrawer {
public:
    void draw(const gpu::TexturePtr& texture, const gpu::TexturePtr& target,
              const std::shared_ptr<gpu::Drawable>& drawable = nullptr, const std::vector<float>& vertexCoordinate = {},
              const std::vector<float>& textureCoordinate = {}, const gpu::CommandBufferPtr& commandBuffer = nullptr,
              float alpha = 1.0f);
};

}  // namespace pellix
