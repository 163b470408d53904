#pragma once
#include "render/BaseBlend_Metal.hpp"

namespace pellix {

// Base of the passes whose effect the image-filter framework makes: it keeps that effect as
// `filteredTexture` and blends the canvas picture towards it by `filterIntensity` over the whole
// picture (the stroke mask plays no part).
class FxlaneBlend_Metal : public BaseBlend_Metal {
public:
    explicit FxlaneBlend_Metal(core::Size2D size, std::string vertexFunction = "commonBlend_vertex",
                               std::string fragmentFunction = "fxlaneBlend_fragment");

    float filterIntensity = 0.5f;

    // The processed picture; none before the first generate.
    virtual gpu::TexturePtr filteredTexture() { return filteredTexture_; }

    virtual float filterIntensityValue() const { return filterIntensity; }
    // Stores the intensity (kept within 0 … 1; a value that is not a number is ignored); draws nothing.
    virtual void setFilterIntensityValue(float value);
    // The picture becomes `filteredTexture`, at its size in points; a missing picture changes
    // nothing and says so.
    virtual void generateFilteredTexture(const img::ImagePtr& image);

    // The picture (texture 0) moved towards `filteredTexture` (texture 1) by the intensity
    // (buffer 0) into a cleared blend texture; the mask is not bound. Committed without waiting.
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) override;
    using BaseBlend_Metal::drawWithTexture;

protected:
    gpu::TexturePtr filteredTexture_;

    // A command buffer with the pass's label and a render pass into the cleared blend texture, the
    // pipeline and the standard quad set; an absent queue, pipeline or blend texture is fatal.
    struct Encoding {
        gpu::CommandBufferPtr buffer;
        std::shared_ptr<gpu::RenderCommandEncoder> encoder;
    };
    Encoding beginBlend();
    void endBlend(const Encoding& encoding);
};

}  // namespace pellix
