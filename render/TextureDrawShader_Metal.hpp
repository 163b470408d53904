#pragma once
#include <array>
#include <optional>
#include <vector>

#include "platform/gpu/Drawable.hpp"
#include "render/MetalShader.hpp"

namespace pellix {

// Copies one texture over a target texture or the screen's drawable in one full-quad pass.
class TextureDrawShader_Metal : public MetalShader {
public:
    TextureDrawShader_Metal() : MetalShader("common_vertex_func", "basic_fragment") {}
    // Subclasses draw with their own functions over the same bindings.
    TextureDrawShader_Metal(std::string vertexFunction, std::string fragmentFunction)
        : MetalShader(std::move(vertexFunction), std::move(fragmentFunction)) {}

    // Clears the target to (0, 0, 0, 0) and draws the source over the whole of it; nothing when
    // the source or the target is absent. With a drawable, its texture is the target (drawn in its
    // redraw area) and it is presented.
    void drawWithTexture(const gpu::TexturePtr& source, const gpu::TexturePtr& target,
                         const std::shared_ptr<gpu::Drawable>& drawable = nullptr);
    // The same limited to the area of the target: the rest keeps its pixels.
    void drawWithTexture(const gpu::TexturePtr& source, const gpu::TexturePtr& target, gpu::Region area);
    // The same with optional vertex positions and texture coordinates (four vertices drawn in
    // any case) and the clear colour (red, green, blue, alpha).
    void drawWithTexture(const gpu::TexturePtr& source, const gpu::TexturePtr& target,
                         const std::shared_ptr<gpu::Drawable>& drawable, const std::optional<std::vector<float>>& vertexData,
                         const std::optional<std::vector<float>>& textureData,
                         std::array<double, 4> withColor = {0, 0, 0, 1});

private:
    void draw(const gpu::TexturePtr& source, const gpu::TexturePtr& target, const std::shared_ptr<gpu::Drawable>& drawable,
              const gpu::BufferPtr& vertices, const gpu::BufferPtr& coordinates, std::array<double, 4> clearColor,
              std::optional<gpu::Region> area = std::nullopt);
};

}  // namespace pellix
