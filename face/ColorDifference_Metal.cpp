/*
 * Runs one render pass that feeds a picture, its mask and a lookup picture to a fragment function
 * and returns the texture drawn. The constructor builds the pipeline once per object, and each
 * differenceTexture call then records and commits its own command buffer. The lookup is shared by
 * all objects in the process.
 */
#include "face/ColorDifference_Metal.hpp"

#include "platform/core/Bundle.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {
namespace {
// "teeth_lookup_1.png" as a texture, made once; absent when the bundle lacks it.
gpu::TexturePtr teethLookup() {
    // The static's initialiser runs once even when several threads arrive together. A null from a
    // failed load is kept too, so the file is not tried again.
    static const gpu::TexturePtr lookup = [] () -> gpu::TexturePtr {
        const auto path = core::Bundle::path("teeth_lookup_1.png");
        if (!path) return nullptr;
        auto image = img::Image::load(*path);
        return image ? RenderingResources::shared().getTextureFrom(*image) : nullptr;
    }();
    return lookup;
}
}  // namespace

ColorDifference_Metal::ColorDifference_Metal() : resources(&RenderingResources::shared()) {
    gpu::RenderPipelineDescriptor d;
    d.vertexFunction = resources->defaultLibrary->newFunctionWithName("common_vertex_func");
    d.fragmentFunction = resources->defaultLibrary->newFunctionWithName("colorDifference_fragment");
    d.colorPixelFormat = gpu::PixelFormat::bgra8Unorm;
    auto built = resources->device->newRenderPipelineState(d);
    // There is no fallback for a pipeline that cannot be built, so construction ends here.
    if (!built) core::fatal("colorDifference: " + built.error());
    pipelineState = *built;
}

gpu::TexturePtr ColorDifference_Metal::differenceTexture(const gpu::TexturePtr& source, const gpu::TexturePtr& mask) {
    if (!source) core::fatal("Null texture");
    auto result = resources->getTextureOf({double(source->width()), double(source->height())});
    auto buffer = resources->commandQueue->commandBuffer();
    // The target is cleared to transparent first, so nothing from an earlier use of the texture
    // can show through.
    auto encoder = buffer->renderCommandEncoder({result, gpu::LoadAction::clear, {0, 0, 0, 0}});
    encoder->setRenderPipelineState(pipelineState);
    encoder->setVertexBuffer(resources->standardVertexBuffer, 0, 0);
    encoder->setVertexBuffer(resources->standardTextureBuffer, 0, 1);
    encoder->setFragmentTexture(source, 0);
    encoder->setFragmentTexture(mask, 1);
    encoder->setFragmentTexture(teethLookup(), 2);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    buffer->commit();
    // The GPU may still be drawing when this returns, so the pixels must not be read on the CPU
    // before the work has finished.
    return result;
}

}  // namespace pellix
