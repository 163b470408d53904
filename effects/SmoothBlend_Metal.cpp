/*
 * Mixes a blurred copy of the picture in through a mask, or shows the painted area in a flat
 * colour. `initialise` must have run so that both pipelines exist, and `generateSmoothTexture`
 * must have succeeded once before a blending draw has a blurred picture to bind. Each draw chooses
 * its pipeline first and then binds what goes with it.
 */
#include "effects/SmoothBlend_Metal.hpp"

#include <array>

#include "effects/FullQuadDraw.hpp"
#include "platform/core/Console.hpp"
#include "platform/filters/GaussianBlurFilter.hpp"
#include "platform/filters/PictureSource.hpp"

namespace pellix {

void SmoothBlend_Metal::initialise() {
    BaseBlend_Metal::initialise();
    inpaintPipeline = makePipelineState("common_vertex_func", "inpaintColor_fragment");
}

void SmoothBlend_Metal::generateSmoothTexture(const img::ImagePtr& image, SmoothVeriation variation) {
    auto blur = std::make_shared<filters::GaussianBlurFilter>();
    // The radius comes from the heal pass, so both passes blur by the same amount for the same
    // variation.
    blur->setBlurRadiusInPixels(InpaintBlend_Metal::blurRadius(variation));
    const img::ImagePtr blurred = filters::PictureSource::filtered(image, blur);
    if (!blurred) {
        core::log("SmoothBlend_Metal: no picture to smooth; the smoothed picture stays as it was");
        return;
    }
    smoothTexture = resources->getTextureFrom(blurred);
}

void SmoothBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr& mask, bool isFromTouchesEnded) {
    static constexpr std::array<float, 4> previewColour{0, 0, 1, 1};
    // Erase mode blends even in the middle of a stroke, so the preview colour appears just while
    // painting with erase mode off.
    const bool blend = isFromTouchesEnded || eraseModeEnabled;
    drawFullQuad(*resources, blend ? pipelineState : inpaintPipeline, blenedTexture(), "SmoothBlend CommandBuffer",
                 "SmoothBlend", [&](gpu::RenderCommandEncoder& encoder) {
                     encoder.setFragmentTexture(currentTexture(), 0);
                     encoder.setFragmentTexture(mask, 1);
                     // This must follow the same choice as the pipeline above: buffer 0 holds one
                     // float, the factor, for the blend, but four floats, the colour, for the
                     // preview.
                     if (blend) {
                         encoder.setFragmentTexture(smoothTexture, 2);
                         encoder.setFragmentBytes(&smoothFactor, sizeof smoothFactor, 0);
                     } else {
                         encoder.setFragmentBytes(previewColour.data(), sizeof previewColour, 0);
                     }
                 });
}

}  // namespace pellix
