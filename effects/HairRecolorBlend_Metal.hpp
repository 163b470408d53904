#pragma once
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "content/HairRecolorModel.hpp"
#include "effects/MakeupQuads.hpp"
#include "face/FaceData.hpp"
#include "render/BaseBlend_Metal.hpp"

namespace pellix {

// Recolours the hair with a hair colour look: inside the face's hair mask, and only inside the
// box of what the mask touches, each pixel by the look's method from its lookups and colours,
// weighed by its intensity and opacity and by the mask. Made with `MetalShader::make<HairRecolorBlend_Metal>(size, faceData)`;
// main thread only.
class HairRecolorBlend_Metal : public BaseBlend_Metal {
public:
    HairRecolorBlend_Metal(core::Size2D size, std::shared_ptr<FaceData> faceData);
    void initialise() override;

    gpu::TexturePtr maskTexture;
    MaskTextureOrigin maskOrigin;  // of a mask texture made from a face's mask
    gpu::TexturePtr _lutTextureWhite;
    gpu::TexturePtr _lutTextureDark;
    HairRecolorModelPtr hairModel;
    std::optional<std::vector<float>> _vertexData;

    // Drops the quad around the hair so it follows a new mask.
    void resetVertexData();
    // Whether the mask holds hair: a pixel of better than even odds (128 of 255 and up), as the
    // hair's masks are made; their soft edge alone colours nothing one would see.
    bool hasHair() const;
    // Applies the last look again, keeping its lookups.
    void redraw();
    // Keeps the look; with `reloadLookups` its pictures replace the lookups in use. The result
    // starts from the current picture: copied whole when a look's lookups are loaded, else brought
    // back only where the pass drew since (the canvas writes its picture into both textures, or
    // switches them).
    void applyHairModel(const HairRecolorModelPtr& model, bool reloadLookups = true);
    // Without a look or a mask nothing is drawn. Committed without waiting.
    void renderHair(const gpu::TexturePtr& whiteLookup, const gpu::TexturePtr& darkLookup, std::int64_t method,
                    const std::array<float, 4>& colorDown, const std::array<float, 4>& colorUp);

    // The canvas's generic draw has no effect on this pass.
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) override;
    void switchTexture() override;

private:
    // The lookups' colours over their own grid (see "makeupHair_fragment"), kept while the
    // lookups stay; the fragment reads them instead of the lookups, which are then not bound.
    struct LookupTable {
        gpu::TexturePtr white, dark;
        gpu::BufferPtr table;
    };
    const gpu::BufferPtr& lookupTableFor(const gpu::TexturePtr& white, const gpu::TexturePtr& dark);

    std::shared_ptr<FaceData> faceData_;
    std::shared_ptr<QuadCopy_Metal> quadCopy_;
    DrawnQuads drawn_;
    std::optional<LookupTable> lookupTable_;
};

// Renders a hair look's thumbnail: the built-in hair picture coloured the same way, without a mask.
class HairRecolorThumb_Metal : public BaseBlend_Metal {
public:
    explicit HairRecolorThumb_Metal(core::Size2D size);

    HairRecolorModelPtr hairModel;

    void redraw();
    // Renders into the result texture; false when the built-in hair picture is missing.
    bool renderThumbnail(const HairRecolorModelPtr& model);
    void drawThumbnail(const gpu::TexturePtr& whiteLookup, const gpu::TexturePtr& darkLookup, std::int64_t method,
                       const std::array<float, 4>& colorDown, const std::array<float, 4>& colorUp);
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) override;
};

}  // namespace pellix
