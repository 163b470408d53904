/*
 * Prepares and draws the strokes of the heal and smoothing brushes. The smoothing, healed-picture
 * and patch methods all fill the one `inpaintTexture`, so the latest of them decides what a
 * finished stroke shows. The draw then picks one of two pipelines: the preview, which is not given
 * that texture, or the blend, which gets it together with the source, the mask and the erase flag.
 * A replacement therefore has to be set before the draw that ends a stroke.
 */
#include "effects/InpaintBlend_Metal.hpp"

#include <array>

#include "effects/FullQuadDraw.hpp"
#include "platform/core/Console.hpp"
#include "platform/filters/GaussianBlurFilter.hpp"
#include "platform/filters/PictureSource.hpp"

namespace pellix {
namespace {

constexpr std::array<float, 4> kPreviewColour{0, 0, 1, 1};

}  // namespace

void InpaintBlend_Metal::initialise() {
    BaseBlend_Metal::initialise();
    inpaintPipeline = makePipelineState("common_vertex_func", "inpaintColor_fragment");
}

void InpaintBlend_Metal::generateSmoothTexture(const img::ImagePtr& image) {
    if (!currentSmoothVariation) {
        core::log("InpaintBlend_Metal: no smoothing variation is set; the smoothed picture stays as it was");
        return;
    }
    generateSmoothTexture(image, *currentSmoothVariation);
}

void InpaintBlend_Metal::generateSmoothTexture(const img::ImagePtr& image, SmoothVeriation variation) {
    // Stored before the blur runs, so the variation stays chosen even when there is no picture to
    // smooth.
    currentSmoothVariation = variation;
    auto blur = std::make_shared<filters::GaussianBlurFilter>();
    blur->setBlurRadiusInPixels(blurRadius(variation));
    const img::ImagePtr blurred = filters::PictureSource::filtered(image, blur);
    if (!blurred) {
        core::log("InpaintBlend_Metal: no picture to smooth; the smoothed picture stays as it was");
        return;
    }
    inpaintTexture = resources->getTextureFrom(blurred);
}

void InpaintBlend_Metal::setInpainTextureImage(const img::ImagePtr& image) {
    if (!image) {
        core::log("InpaintBlend_Metal: no healed picture; the healed picture stays as it was");
        return;
    }
    inpaintTexture = resources->getTextureFrom(image);
}

void InpaintBlend_Metal::setInpaintPatch(const OpenCVUtils::HealPatch& patch) {
    const int width = int(size.width), height = int(size.height);
    // A texture of another size is replaced as well, and nothing is carried over from it.
    if (!inpaintTexture || inpaintTexture->width() != width || inpaintTexture->height() != height)
        inpaintTexture = resources->getTextureOf(size);
    // Clips the patch to the pass. A 10 by 10 patch at (-3, 10) in a 100 by 100 pass leaves 7 by
    // 10 pixels at (0, 10), and `part` below starts at the patch's column 3.
    const cv::Rect into = cv::Rect(patch.origin, cv::Size(patch.pixels.width(), patch.pixels.height())) &
                          cv::Rect(0, 0, width, height);
    if (into.empty()) return;
    // Draws still queued may read the texture.
    resources->flushCommandQueue();
    // This view shares the patch's memory, so its rows lie a full patch row apart; `part.step`
    // carries that distance, which the clipped width would get wrong.
    const cv::Mat part = patch.pixels.mat()(cv::Rect(into.tl() - patch.origin, into.size()));
    inpaintTexture->replaceRegion({into.x, into.y, into.width, into.height}, part.data, part.step);
}

void InpaintBlend_Metal::drawWithTexture(const gpu::TexturePtr& source, const gpu::TexturePtr& mask, bool isFromTouchesEnded,
                                         std::optional<gpu::Region> area) {
    // Erasing skips the preview: the blend runs while the stroke is still being painted.
    const bool blend = isFromTouchesEnded || eraseModeEnabled;
    const auto erase = static_cast<std::uint8_t>(eraseModeEnabled);
    drawFullQuad(*resources, blend ? pipelineState : inpaintPipeline, blenedTexture(), "InpaintBlend CommandBuffer",
                 "InpaintBlend", [&](gpu::RenderCommandEncoder& encoder) {
                     if (blend) {
                         encoder.setFragmentTexture(source, 0);
                         encoder.setFragmentTexture(currentTexture(), 1);
                         encoder.setFragmentTexture(mask, 2);
                         encoder.setFragmentTexture(inpaintTexture, 3);
                         encoder.setFragmentBytes(&erase, 1, 0);
                     } else {
                         encoder.setFragmentTexture(currentTexture(), 0);
                         encoder.setFragmentTexture(mask, 1);
                         encoder.setFragmentBytes(kPreviewColour.data(), sizeof kPreviewColour, 0);
                     }
                 },
                 area);
}

}  // namespace pellix
