/*
 * Holds one mask as a texture that is cleared at construction, replaced whole from a picture, or
 * dabbed by drawing a textured quad. The first two commit command buffers of their own, while
 * stamp only encodes, so its dab takes effect once the caller commits. The pipeline and the brush
 * textures are function-local statics shared by the drawers.
 */
#include "face/MaskDrawer.hpp"

#include "content/Transform.hpp"
#include "face/DrawerPipeline.hpp"
#include "foundation/ImageHelpers.hpp"
#include "platform/core/Bundle.hpp"
#include "render/RenderingResources.hpp"

namespace pellix {
namespace {

DrawerPipeline& stampPipeline() {
    static DrawerPipeline pipeline("maskDrawerVertex", "maskDrawerFragment");
    return pipeline;
}

// The two dab pictures, loaded once; a picture missing from the bundle stamps nothing.
gpu::TexturePtr brushTexture(bool smooth) {
    static const auto load = [](const char* name) -> gpu::TexturePtr {
        const auto path = core::Bundle::path(std::string(name) + ".png");
        if (!path) return nullptr;
        auto image = img::Image::load(*path);
        return image ? RenderingResources::shared().getTextureFrom(*image) : nullptr;
    };
    // Both pictures load on the first call, whichever is asked for. A failed load is kept as null
    // and not tried again.
    static const gpu::TexturePtr hard = load("brush");
    static const gpu::TexturePtr soft = load("brush_smooth");
    return smooth ? soft : hard;
}

}  // namespace

MaskDrawer::MaskDrawer(bool isSmoothBrush, double width, double height) : isSmoothBrush_(isSmoothBrush) {
    auto& r = RenderingResources::shared();
    maskTexture_ = r.getTextureOf({width, height});
    auto buffer = r.commandQueue->commandBuffer();
    // Stamping loads what the texture already holds, so the mask needs a defined starting value.
    r.clearTextureWithTexture(maskTexture_, {0, 0, 0, 1}, buffer);
    buffer->commit();
}

void MaskDrawer::setMask(const std::shared_ptr<img::Image>& image) {
    auto& r = RenderingResources::shared();
    auto texture = r.getTextureFrom(image);
    // A picture that yields no texture leaves the current mask untouched, as does a failed resize
    // below.
    if (!texture) return;
    // A picture of another size is stretched over the mask: masks are read in coordinates relative
    // to their size, so it keeps its meaning (a copy between sizes cannot be made).
    if (texture->width() != maskTexture_->width() || texture->height() != maskTexture_->height()) {
        auto fitted = resizedWithUnitScale(*image, {double(maskTexture_->width()), double(maskTexture_->height())});
        texture = fitted ? r.getTextureFrom(fitted) : nullptr;
        if (!texture) return;
    }
    auto buffer = r.commandQueue->commandBuffer();
    auto blit = buffer->blitCommandEncoder();
    blit->copyFromTexture(texture, maskTexture_);
    blit->endEncoding();
    buffer->commit();
}

void MaskDrawer::stamp(gpu::CommandBuffer& commandBuffer, double x, double y, double width, double height) {
    // Without a pipeline nothing is encoded, and the caller's buffer stays as it was.
    const auto pipeline = stampPipeline().get();
    if (!pipeline) return;
    auto& r = RenderingResources::shared();
    Transform dab;
    // Fractions counted from the top left become clip-space positions with y upwards: (0.5, 0.5)
    // lands on (0, 0) and (0.25, 0.25) on (-0.5, 0.5).
    dab.position = {static_cast<float>(2 * x - 1), static_cast<float>(1 - 2 * y), 0};
    dab.scale = {static_cast<float>(width), static_cast<float>(height), 0};
    const gpu::float4x4 matrix = dab.matrix();
    const bool paint = drawingMode == OperationType::draw;

    // Loading keeps the earlier dabs; clearing here would leave only the newest one.
    auto encoder = commandBuffer.renderCommandEncoder({maskTexture_, gpu::LoadAction::load, {}});
    encoder->setRenderPipelineState(pipeline);
    encoder->setVertexBuffer(r.standardVertexBuffer, 0, 0);
    encoder->setVertexBuffer(r.standardTextureBuffer, 0, 1);
    encoder->setVertexBytes(&matrix, sizeof matrix, 2);
    encoder->setFragmentTexture(brushTexture(isSmoothBrush_), 0);
    encoder->setFragmentTexture(maskTexture_, 1);
    encoder->setFragmentBuffer(r.getBufferFrom(paint), 0, 0);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
}

}  // namespace pellix
