/*
 * Turns two shader function names into a render pipeline. `initialise` asks the virtual
 * `makePipelineState` for it, and that method and its override for brushes differ only in the
 * blending flag they pass to `buildPipeline`. A missing library or a failed build ends the
 * program, so a shader that comes back from `make` has its pipeline.
 */
#include "render/MetalShader.hpp"

#include "platform/core/Fatal.hpp"

namespace pellix {

MetalShader::MetalShader(std::string vertexFunction, std::string fragmentFunction)
    : resources(&RenderingResources::shared()),
      vertexFunction_(std::move(vertexFunction)),
      fragmentFunction_(std::move(fragmentFunction)) {}

void MetalShader::initialise() { pipelineState = makePipelineState(vertexFunction_, fragmentFunction_); }

gpu::RenderPipelineStatePtr MetalShader::makePipelineState(const std::string& vertexFunction,
                                                           const std::string& fragmentFunction) {
    return buildPipeline(vertexFunction, fragmentFunction, false);
}

gpu::RenderPipelineStatePtr MetalShader::buildPipeline(const std::string& vertexFunction,
                                                       const std::string& fragmentFunction, bool blending,
                                                       gpu::ShaderLibraryPtr library) {
    // A library passed in takes precedence; the default one is opened only when none was given.
    if (!library) library = resources->device->newDefaultLibrary();
    if (!library) core::fatal("no default shader library");
    gpu::RenderPipelineDescriptor descriptor;
    descriptor.vertexFunction = library->newFunctionWithName(vertexFunction);
    descriptor.fragmentFunction = library->newFunctionWithName(fragmentFunction);
    descriptor.colorPixelFormat = gpu::PixelFormat::bgra8Unorm;
    descriptor.blendingEnabled = blending;
    descriptor.label = vertexFunction + " + " + fragmentFunction;
    auto pipeline = resources->device->newRenderPipelineState(descriptor);
    if (!pipeline)
        core::fatal("Unable to create the render pipeline state of " + vertexFunction + " and " + fragmentFunction +
                    ": " + pipeline.error());
    return *pipeline;
}

// For a size of 200 × 100, the point (0, 0) maps to (-1, -1), (100, 50) to (0, 0) and (200, 100)
// to (1, 1). The identity factor leaves the projection as it is.
gpu::float4x4 MetalShader::mvpMatrix(core::Size2D size) const {
    const auto projection = gpu::float4x4::ortho(0, static_cast<float>(size.width), 0,
                                                 static_cast<float>(size.height), -1, 1);
    return projection * gpu::float4x4::identity();
}

}  // namespace pellix
