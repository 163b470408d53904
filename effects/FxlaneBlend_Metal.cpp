/*
 * Blends the canvas picture towards a stored filtered picture and keeps that picture's texture up
 * to date. A new picture is either copied into a texture, reusing the old one where possible, or
 * redrawn by the shared resources. A draw opens a cleared pass with beginBlend, binds its textures
 * and intensity, and closes it with endBlend, which commits.
 */
#include "effects/FxlaneBlend_Metal.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {
namespace {

// The picture's pixels as a texture of its point size. An upright picture of scale 1 is copied
// straight in (into `reusable` when nothing else holds it and it has the size; not at all when its
// pixels are `reusable`'s own, drawn there by a filter); any other goes through the shared
// resources' redraw.
gpu::TexturePtr textureOf(const img::ImagePtr& image, gpu::TexturePtr reusable, RenderingResources& resources) {
    if (image->orientation() != img::Orientation::up || image->scale() != 1)
        return resources.getTextureFrom(image);
    const img::Bitmap& pixels = *image->pixels();
    const int width = pixels.width(), height = pixels.height();
    if (width <= 0 || height <= 0) return nullptr;
    gpu::TexturePtr texture = std::move(reusable);
    // Equal first-row address, size and stride mean the picture already lives in this texture, so
    // no copy is needed.
    if (texture && pixels.row(0) == texture->data() && texture->width() == width && texture->height() == height &&
        pixels.bytesPerRow() == texture->bytesPerRow())
        return texture;
    // A count of 1 means this function holds the sole reference; a texture somebody else still
    // holds must keep its pixels, so another one is taken.
    if (!(texture && texture.use_count() == 1 && texture->width() == width && texture->height() == height))
        texture = resources.getTextureOf({double(width), double(height)});
    RenderingResources::copyPixels(pixels, *texture);
    return texture;
}

}  // namespace

FxlaneBlend_Metal::FxlaneBlend_Metal(core::Size2D size, std::string vertexFunction, std::string fragmentFunction)
    : BaseBlend_Metal(std::move(vertexFunction), std::move(fragmentFunction), size) {}

void FxlaneBlend_Metal::setFilterIntensityValue(float value) {
    // NaN is dropped first because std::clamp would let it through; 1.4 is stored as 1.
    if (!std::isnan(value)) filterIntensity = std::clamp(value, 0.0f, 1.0f);
}

void FxlaneBlend_Metal::generateFilteredTexture(const img::ImagePtr& image) {
    if (!image || !image->pixels() || image->pixels()->empty()) {
        core::log("FxlaneBlend_Metal: no picture to filter; the filtered picture stays as it was");
        return;
    }
    // Moved, not copied: a reference left in the member would raise the count to 2 and rule out
    // reuse in textureOf.
    gpu::TexturePtr previous = std::move(filteredTexture_);
    filteredTexture_ = textureOf(image, std::move(previous), *resources);
}

// Each call must be followed by endBlend with the same value, which draws and commits; fragment
// textures and buffers are bound in between.
FxlaneBlend_Metal::Encoding FxlaneBlend_Metal::beginBlend() {
    if (!resources->commandQueue) core::fatal("fxlaneBlend: no command queue");
    if (!pipelineState) core::fatal("fxlaneBlend: no render pipeline state");
    Encoding e;
    e.buffer = resources->commandQueue->commandBuffer();
    e.buffer->label = "fxlaneBlend CommandBuffer";
    gpu::RenderPassDescriptor pass;
    pass.texture = blenedTexture();
    pass.loadAction = gpu::LoadAction::clear;
    pass.clearColor = {0, 0, 0, 0};
    e.encoder = e.buffer->renderCommandEncoder(pass);
    if (!e.encoder) core::fatal("fxlaneBlend: no render command encoder");
    e.encoder->setRenderPipelineState(pipelineState);
    e.encoder->setVertexBuffer(resources->standardVertexBuffer, 0, 0);
    e.encoder->setVertexBuffer(resources->standardTextureBuffer, 0, 1);
    return e;
}

void FxlaneBlend_Metal::endBlend(const Encoding& e) {
    e.encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    e.encoder->endEncoding();
    e.buffer->commit();
}

void FxlaneBlend_Metal::drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr&) {
    const auto intensity = resources->getBufferFrom(filterIntensity);
    const Encoding e = beginBlend();
    e.encoder->setFragmentTexture(texture, 0);
    // Asked through the virtual getter, so a subclass may supply its own picture.
    e.encoder->setFragmentTexture(filteredTexture(), 1);
    e.encoder->setFragmentBuffer(intensity, 0, 0);
    endBlend(e);
}

}  // namespace pellix
