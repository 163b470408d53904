#pragma once
#include <optional>

#include "effects/OpenCVUtils.hpp"
#include "render/BaseBlend_Metal.hpp"

namespace pellix {

// The smoothing brushes' blur: 0 blurs by 2 pixels (the Smooth tool), any other value by 5
// (Smoother).
enum class SmoothVeriation : int { smooth = 0, smoother = 1 };

// The heal brush's and the smoothing brushes' pass. While a stroke is painted the painted area
// shows in a preview colour; when it ends the replacement picture (`inpaintTexture`: healed or
// blurred) is blended in through the painted mask over the strokes so far. In erase mode the
// picture the tool started from comes back instead.
class InpaintBlend_Metal : public BaseBlend_Metal {
public:
    explicit InpaintBlend_Metal(core::Size2D size) : BaseBlend_Metal("common_vertex_func", "inpaint_fragment", size) {}

    gpu::TexturePtr inpaintTexture;
    bool eraseModeEnabled = false;
    std::optional<SmoothVeriation> currentSmoothVariation;
    gpu::RenderPipelineStatePtr inpaintPipeline;  // the stroke preview
    float smoothFactor = 1.0f;                    // kept for the owner; this pass does not read it

    // The pipelines and textures.
    void initialise() override;

    void setSmoothVariation(SmoothVeriation variation) { currentSmoothVariation = variation; }
    void setSmoothFactor(float factor) { smoothFactor = factor; }
    // `inpaintTexture` = the picture blurred by the stored variation's radius; without a stored
    // variation nothing changes and the console says so.
    void generateSmoothTexture(const img::ImagePtr& image);
    // Stores the variation, then the same.
    void generateSmoothTexture(const img::ImagePtr& image, SmoothVeriation variation);
    void setEraseModeEnabled(bool enabled) { eraseModeEnabled = enabled; }
    bool getEraseModeEnabled() const { return eraseModeEnabled; }
    // `inpaintTexture` = the picture.
    void setInpainTextureImage(const img::ImagePtr& image);
    // Only the patch's pixels of `inpaintTexture` become the healed ones (the rest is read only
    // where the mask is empty, so is never shown); a texture of the pass's size is made first when
    // there is none.
    void setInpaintPatch(const OpenCVUtils::HealPatch& patch);

    // Into the blend texture (cleared): with the stroke ended, or in erase mode, the strokes so far
    // (current texture) with the masked area replaced by `inpaintTexture`, or by the source (the
    // picture of the tool's start) when erasing; while painting, the strokes so far with opaque
    // blue over the masked area. Committed without waiting. With an area only that part of the
    // blend texture is drawn: the caller's area holds every pixel where the mask is set.
    void drawWithTexture(const gpu::TexturePtr& source, const gpu::TexturePtr& mask, bool isFromTouchesEnded,
                         std::optional<gpu::Region> area = std::nullopt);
    void drawWithTexture(const gpu::TexturePtr& source, const gpu::TexturePtr& mask) override {
        drawWithTexture(source, mask, false);
    }
    using BaseBlend_Metal::drawWithTexture;

    // The blur radius of a variation, in pixels.
    static double blurRadius(SmoothVeriation variation) { return variation == SmoothVeriation::smooth ? 2 : 5; }
};

}  // namespace pellix
