#pragma once
#include <array>
#include <optional>

#include "platform/gpu/CommandBuffer.hpp"

namespace pellix {

// Shows a picture with the mask's white region tinted in a colour (its fourth part the strength).
class OverlayDrawer {
public:
    OverlayDrawer() = default;
    explicit OverlayDrawer(std::array<float, 4> overlayColor) : overlayColorValue(overlayColor) {}

    std::array<float, 4> overlayColorValue{0.36f, 0.76f, 0.92f, 0.9f};

    // With an area, only that part of the target is drawn; the rest keeps its pixels.
    void draw(const gpu::TexturePtr& image, const gpu::TexturePtr& mask, const gpu::TexturePtr& target,
              const gpu::CommandBufferPtr& commandBuffer = nullptr, std::optional<gpu::Region> area = std::nullopt);
};

}  // namespace pellix
