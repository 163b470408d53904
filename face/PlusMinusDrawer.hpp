#pragma once
#include <cstdint>
#include <memory>

#include "platform/gpu/CommandBuffer.hpp"
#include "platform/gpu/Drawable.hpp"

namespace pellix {

// Combines a picture with a mask: mode 0 takes the mask's white region out of the picture (left
// transparent black), mode 1 keeps only that region.
class PlusMinusDrawer {
public:
    void draw(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture, std::int64_t mode,
              const gpu::TexturePtr& target, const std::shared_ptr<gpu::Drawable>& drawable = nullptr,
              const gpu::CommandBufferPtr& commandBuffer = nullptr);
};

}  // namespace pellix
