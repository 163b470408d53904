#pragma once
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "content/LipRecolorModel.hpp"
#include "effects/MakeupQuads.hpp"
#include "face/FaceData.hpp"
#include "render/BaseBlend_Metal.hpp"

namespace pellix {

// Colours the lips of one face with a lip colour look: the lower, then the upper lip, each
// through its own mask and only inside a box around that lip, from the look's colour codes or by
// laying its lip pictures over the lips. Also renders a look's thumbnail on the built-in lip
// picture. Made with `MetalShader::make<LipRecolorBlend_Metal>(size, faceData)`; main thread only.
class LipRecolorBlend_Metal : public BaseBlend_Metal {
public:
    // Without face data the pass draws nothing on applies but still renders thumbnails.
    LipRecolorBlend_Metal(core::Size2D size, std::shared_ptr<FaceData> faceData);
    void initialise() override;

    gpu::TexturePtr lowerLipMaskTexture;
    gpu::TexturePtr upperLipMaskTexture;
    MaskTextureOrigin lowerLipMaskOrigin, upperLipMaskOrigin;  // of mask textures made from a face's masks
    gpu::TexturePtr _lowerLipOverlayTexture;
    gpu::TexturePtr _upperLipOverlayTexture;
    LipRecolorModelPtr lipModel;
    std::optional<std::vector<float>> _vertexDataForLowerLip;
    std::optional<std::vector<float>> _vertexDataForUpperLip;

    // The quads around each lip's mask, widened by 10 % on each side; computed on first use.
    const std::vector<float>& vertexDataForLowerLip();
    const std::vector<float>& vertexDataForUpperLip();
    // Drops both quads so they follow new masks.
    void resetVertexData();

    // The thumbnail of a look on the built-in lip picture; none without the built-in pictures.
    img::ImagePtr thumbnail(const LipRecolorModel& model);
    // Applies the last look again, keeping its overlays.
    void redraw();
    // Keeps the look; with `reloadOverlays` its pictures replace the overlays in use. Without both
    // masks nothing is drawn. The result starts from the current picture: copied whole when a new
    // look's overlays are loaded, else brought back only where the pass drew since (the canvas
    // writes its picture into both textures, or switches them).
    void applyLipModel(const LipRecolorModelPtr& model, bool reloadOverlays = true);
    // One lip: the source recoloured through the mask inside the quad, drawn over the target as
    // it is. Encoded into the command buffer given, else into one of its own that it commits. The
    // light and shade are kept relative to the lip lightness given, else to the source's mean
    // through this mask.
    void renderLip(const gpu::TexturePtr& source, const gpu::TexturePtr& mask, const gpu::TexturePtr& overlay,
                   const std::vector<float>& vertexData, const std::array<float, 3>& parameters,
                   const std::array<float, 4>& colorA, const std::array<float, 4>& colorB, bool useColors,
                   const gpu::TexturePtr& target, const gpu::CommandBufferPtr& commandBuffer = nullptr,
                   std::optional<float> lipLightness = std::nullopt);

    // The canvas's generic draw has no effect on this pass.
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) override;
    void switchTexture() override;

private:
    // Both lips from `source` into `target`, the upper lip reading the lower lip's result.
    void renderBothLips(const gpu::TexturePtr& source, const LipRecolorModel& model, const gpu::TexturePtr& lowerMask,
                        const gpu::TexturePtr& upperMask, const gpu::TexturePtr& lowerOverlay,
                        const gpu::TexturePtr& upperOverlay, const std::vector<float>& lowerQuad,
                        const std::vector<float>& upperQuad, const gpu::TexturePtr& target);

    std::shared_ptr<FaceData> faceData_;
    gpu::TexturePtr upperLipScratch_;  // the upper lip's result before it joins the picture
    std::shared_ptr<QuadCopy_Metal> quadCopy_;
    DrawnQuads drawn_;
};

}  // namespace pellix
