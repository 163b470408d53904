#pragma once
#include <memory>

#include "platform/filters/Output.hpp"
#include "platform/gpu/CommandBuffer.hpp"

namespace pellix::filters {

// A GPU texture as the start of a chain: its pixels are sent as they are, without a copy.
class TextureSource : public Output {
public:
    // With a queue, the work committed to it is waited for before the texture is read.
    // None for a missing texture.
    static std::shared_ptr<TextureSource> make(gpu::TexturePtr texture, gpu::CommandQueuePtr queue = nullptr);

    core::Size2D outputImageSize() const { return {double(texture_->width()), double(texture_->height())}; }
    // Sends the texture through the targets, on the processing queue, and returns when done.
    void processTexture();

private:
    TextureSource() = default;
    gpu::TexturePtr texture_;
    gpu::CommandQueuePtr queue_;
};

}  // namespace pellix::filters
