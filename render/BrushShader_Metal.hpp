#pragma once
#include <array>
#include <optional>
#include <string>

#include "platform/core/Geometry.hpp"
#include "render/BrushingMode.hpp"
#include "render/MetalShader.hpp"
#include "render/Point.hpp"

namespace pellix {

// Base of the stamp brushes: the stamp picture, a premultiplied colour, the projection of the
// brush's texture size and the brushing mode. Positions reach a brush in view points and are
// scaled to pixels by the content scale factor.
class BrushShader_Metal : public MetalShader {
public:
    BrushShader_Metal(core::Size2D size, float scaleFactor, std::string vertexFunction, std::string fragmentFunction);

    gpu::TexturePtr texture;              // the "Particle.png" picture
    gpu::TexturePtr brushTexture;         // the stamp each dab draws
    std::array<float, 4> brushColor{};    // red, green, blue, alpha; premultiplied
    std::optional<gpu::float4x4> MVPMatrix;
    std::optional<BrushingMode> brushMode;
    float contentScaleFactor;

    float scaleFactor() const { return contentScaleFactor; }
    Point scaledPoint(Point point) const { return {point.x * contentScaleFactor, point.y * contentScaleFactor}; }

    // The mode set last; asking before one was set is fatal.
    BrushingMode brushingMode() const;
    bool isBrushingMode(BrushingMode mode) const { return brushMode && *brushMode == mode; }
    void setBrushingMode(BrushingMode mode) { brushMode = mode; }

    virtual void setBrushColor(float red, float green, float blue);

    // Stamps blend over what the target holds.
    gpu::RenderPipelineStatePtr makePipelineState(const std::string& vertexFunction,
                                                  const std::string& fragmentFunction) override;
    void initialise() override;

protected:
    // A picture of the application's bundle as a texture; a missing picture is fatal.
    gpu::TexturePtr textureOfBundlePicture(const std::string& name) const;

    core::Size2D size_;
};

}  // namespace pellix
