#pragma once
#include <array>
#include <functional>

#include "render/BrushShader_Metal.hpp"

namespace pellix {

// What the canvas brush and the accessories brush share: their own stamp picture, two mask
// textures of the brush's size, an opacity that scales the chosen colour, and the stamping of a
// finger segment, one dab per command buffer.
class StampBrush_Metal : public BrushShader_Metal {
public:
    gpu::TexturePtr brushDrawnTexture;   // the mask a stroke lands in
    gpu::TexturePtr brushDrawnTexTemp;   // where stamps gather before they are applied
    std::array<float, 4> colorSelected{};  // the colour as chosen: red, green, blue, 1
    float kBrushSize;                    // side of a dab in pixels
    float kBrushOpacity = 0.25f;
    float kBrushDrawnTextureIntensity = 0.6f;
    LineBlendMode lineBlendMode = LineBlendModeDirect;

    // The colour premultiplied by the opacity; the chosen colour is kept for opacity changes.
    void setBrushColor(float red, float green, float blue) override;
    void setBrushOpacity(float opacity);
    virtual void setBrushScale(float scale) = 0;
    virtual void setBrushDrawnTextureIntensity(float intensity) = 0;
    float getBrushDrawnTextureIntensity() const { return kBrushDrawnTextureIntensity; }
    // Stamps from the first point towards the second (view points, bottom-left origin); the end
    // point itself is left to the next segment.
    virtual void renderLineFromPoint(Point from, Point to) = 0;

    // From the shared library, without blending: the fragment functions combine with the target.
    gpu::RenderPipelineStatePtr makePipelineState(const std::string& vertexFunction,
                                                  const std::string& fragmentFunction) override;
    void initialise() override;

    // Distance between dabs: the whole part of a third of the dab side, or 1 when that is below 2.
    static float stampSpacing(float brushSize);

protected:
    StampBrush_Metal(core::Size2D size, float scaleFactor, float brushSize, std::string vertexFunction,
                     std::string fragmentFunction);

    using FragmentParameters = std::function<void(gpu::RenderCommandEncoder&)>;
    // Pixels (x0, y0, x1, y1; origin bottom left) of the brush's textures.
    struct PixelBox {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool isEmpty() const { return !(x1 > x0 && y1 > y0); }
    };

    // One dab per command buffer into the target, at the spacing of the brush size. Answers the
    // box of the target the dabs covered.
    PixelBox stampLine(Point from, Point to, const gpu::TexturePtr& target, const char* label,
                       const FragmentParameters& parameters);
    // One quad in pixels (four corners as a triangle strip) over the target, which keeps its pixels.
    void drawQuad(const std::array<float, 8>& quad, const gpu::TexturePtr& source, const gpu::TexturePtr& target,
                  const char* label, const FragmentParameters& parameters);
    // A finite scale, or the end of the program.
    static float requireFinite(float scale);
};

}  // namespace pellix
