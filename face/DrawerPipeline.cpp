/*
 * Builds a render pipeline from two shader function names when it is first asked for, then hands
 * out the same one. The constructor only stores the names, so it does not touch the shared
 * rendering resources.
 */
#include "face/DrawerPipeline.hpp"

#include "platform/core/Console.hpp"
#include "render/RenderingResources.hpp"

namespace pellix {

DrawerPipeline::DrawerPipeline(std::string vertexFunction, std::string fragmentFunction)
    : vertexFunction_(std::move(vertexFunction)), fragmentFunction_(std::move(fragmentFunction)) {}

gpu::RenderPipelineStatePtr DrawerPipeline::get() {
    // Threads that arrive during the build wait for it and then see its result. A failed build
    // returns normally, so it counts as done and is not repeated.
    std::call_once(once_, [this] {
        auto& r = RenderingResources::shared();
        gpu::RenderPipelineDescriptor d;
        d.vertexFunction = vertexFunction_.empty() ? r.standardVertexFunction
                                                   : r.defaultLibrary->newFunctionWithName(vertexFunction_);
        d.fragmentFunction = r.defaultLibrary->newFunctionWithName(fragmentFunction_);
        d.colorPixelFormat = gpu::PixelFormat::bgra8Unorm;
        d.label = fragmentFunction_;
        auto built = r.device->newRenderPipelineState(d);
        if (built) pipeline_ = *built;
        else core::log("Pipeline State Creation Error: " + built.error() + " (" + fragmentFunction_ + ")");
    });
    return pipeline_;
}

}  // namespace pellix
