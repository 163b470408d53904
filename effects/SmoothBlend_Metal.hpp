#pragma once
#include "effects/InpaintBlend_Metal.hpp"
#include "render/BaseBlend_Metal.hpp"

namespace pellix {

// A brush-driven smoothing pass: the picture blurred once (`generateSmoothTexture`) is mixed in
// through the painted mask, scaled by `smoothFactor`; while a stroke is painted the painted area
// shows in a preview colour. The canvas's smoothing brushes use the heal pass instead; this one is
// offered to whoever wants smoothing alone.
class SmoothBlend_Metal : public BaseBlend_Metal {
public:
    explicit SmoothBlend_Metal(core::Size2D size) : BaseBlend_Metal("common_vertex_func", "smoothBlend_fragment", size) {}

    gpu::TexturePtr smoothTexture;
    float smoothFactor = 1.0f;
    bool eraseModeEnabled = false;
    gpu::RenderPipelineStatePtr inpaintPipeline;  // the stroke preview

    void initialise() override;

    void setEraseModeEnabled(bool enabled) { eraseModeEnabled = enabled; }
    bool getEraseModeEnabled() const { return eraseModeEnabled; }
    void setSmoothFactor(float factor) { smoothFactor = factor; }
    // `smoothTexture` = the picture blurred by 2 pixels (smooth) or 5 (smoother); without a
    // picture it stays as it was and the console says so.
    void generateSmoothTexture(const img::ImagePtr& image, SmoothVeriation variation);
    // Into the blend texture (cleared): with the stroke ended, or in erase mode, the current
    // texture with `smoothTexture` mixed in through the mask by `smoothFactor`; while painting,
    // the current texture with opaque blue over the masked area. The source is not read.
    // Committed without waiting.
    void drawWithTexture(const gpu::TexturePtr& source, const gpu::TexturePtr& mask, bool isFromTouchesEnded);
    void drawWithTexture(const gpu::TexturePtr& source, const gpu::TexturePtr& mask) override {
        drawWithTexture(source, mask, true);
    }
    using BaseBlend_Metal::drawWithTexture;
};

}  // namespace pellix
