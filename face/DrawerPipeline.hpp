#pragma once
#include <mutex>
#include <optional>
#include <string>

#include "platform/gpu/CommandBuffer.hpp"

namespace pellix {

// The pipeline of one kind of mask drawer: built on the first draw from the shared library and
// shared by every drawer of that kind for the process. A failed build is said once on the
// console and leaves no pipeline, so that kind of drawer draws nothing from then on.
class DrawerPipeline {
public:
    // An empty vertex function name means the standard one of the rendering resources.
    DrawerPipeline(std::string vertexFunction, std::string fragmentFunction);
    gpu::RenderPipelineStatePtr get();

private:
    std::string vertexFunction_, fragmentFunction_;
    std::once_flag once_;
    gpu::RenderPipelineStatePtr pipeline_;
};

// Runs `encode` into the caller's command buffer, or into one of its own that it commits
// (without waiting) when the caller gives none.
template <class Encode>
void encodeInto(const gpu::CommandBufferPtr& callers, const gpu::CommandQueuePtr& queue, Encode encode) {
    const auto buffer = callers ? callers : queue->commandBuffer();
    encode(*buffer);
    if (!callers) buffer->commit();
}

}  // namespace pellix
