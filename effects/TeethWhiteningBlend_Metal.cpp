#include "effects/TeethWhiteningBlend_Metal.hpp"

#include "effects/FullQuadDraw.hpp"
#include "effects/LookupBlend_Metal.hpp"
#include "effects/ZVRFxlaneTeethWhiteningFilter.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/filters/PictureSource.hpp"

namespace pellix {

void TeethWhiteningBlend_Metal::generateTeethWhiteningFilterdTexture(const img::ImagePtr& image) {
    auto source = filters::PictureSource::make(image);
    if (!source) {
        core::log("TeethWhiteningBlend_Metal: no picture to whiten; the whitened pictures stay as they were");
        return;
    }
    auto lookup = MetalShader::make<LookupBlend_Metal>(image->size());
    lookup->generateFilteredTexture(image, std::optional<std::string>("teeth_lookup_1.png"));
    filteredTexture = lookup->filteredTexture;

    auto whitening = std::make_shared<ZVRFxlaneTeethWhiteningFilter>();
    source->addTarget(whitening);
    whitening->useNextFrameForImageCapture();
    source->processImage();
    const img::ImagePtr whitened = whitening->imageFromCurrentFramebuffer(img::Orientation::up);
    if (!whitened) core::fatal("TeethWhiteningBlend_Metal: the whitening filter gave no picture");
    fxlaneFilteredTexture = resources->getTextureFrom(whitened);
}

void TeethWhiteningBlend_Metal::drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) {
    drawFullQuad(*resources, pipelineState, blenedTexture(), "TeethWhiteBlend CommandBuffer", "TeethWhiteBlend",
                 [&](gpu::RenderCommandEncoder& encoder) {
                     encoder.setFragmentTexture(texture, 0);
                     encoder.setFragmentTexture(maskTexture, 1);
                     encoder.setFragmentTexture(filteredTexture, 2);
                     encoder.setFragmentTexture(fxlaneFilteredTexture, 3);
                 });
}

}  // namespace pellix
