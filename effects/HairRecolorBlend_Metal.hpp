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
// mask's box, each pixel by the look's method from its lookups and colours, weighed by its
// intensity and opacity. Made with `MetalShader::make<HairRecolorBlend_Metal>(size, faceData)`;
// main thread only.
class HairRecolorBlend_Metal : public BaseBlend_Metal {
public:
    HairRecolorBlend_Metal(core::Size2D size, std::shared_ptr<FaceData> faceData);
    void initialise() override;

    gpu::TexturePtr maskTexture;
    gpu::TexturePtr _lutTextureWhite;
    gpu::TexturePtr _lutTextureDark;
    HairRecolorModelPtr hairModel;
    std::optional<std::vector<float>> _vertexData;

    // Drops the quad around the hair so it follows a new mask.
    void resetVertexData();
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
    // The method's colours over a grid of hair colours, kept while the method, colours and
    // lookups stay; the fragment reads them instead of the lookups, which are then not bound.
    struct Tables {
        std::int64_t method;
        std::array<float, 4> down, up;
        gpu::TexturePtr white, dark;
        std::vector<gpu::float4> colours;  // the method's colours: the first table, then the second
        float intensity = -1;              // that `both` was finished at
        gpu::BufferPtr both;               // what the fragment reads
    };
    const gpu::BufferPtr& tablesFor(const gpu::TexturePtr& white, const gpu::TexturePtr& dark, std::int64_t method,
                                    const std::array<float, 4>& down, const std::array<float, 4>& up, float intensity);

    std::shared_ptr<FaceData> faceData_;
    std::shared_ptr<QuadCopy_Metal> quadCopy_;
    DrawnQuads drawn_;
    std::optional<Tables> tables_;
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
