#pragma once
#include <functional>
#include <memory>

#include "platform/core/Result.hpp"
#include "platform/gpu/CommandBuffer.hpp"

namespace pellix::gpu {

// The software GPU. One per process; its default library comes from the provider the
// application installs (the shader library of resources/shaders).
class Device {
public:
    static std::shared_ptr<Device> systemDefault();
    static void setDefaultLibraryProvider(std::function<ShaderLibraryPtr()> provider);

    CommandQueuePtr newCommandQueue();
    // A fresh library from the provider; null when none is installed.
    ShaderLibraryPtr newDefaultLibrary();
    // Null for a size of zero, a negative size or one beyond the largest texture.
    TexturePtr newTexture(const TextureDescriptor& descriptor);
    BufferPtr newBuffer(const void* bytes, std::size_t length);
    // Fails when a function is missing or is of the wrong stage.
    core::Result<RenderPipelineStatePtr> newRenderPipelineState(const RenderPipelineDescriptor& descriptor);

    static constexpr int maxTextureSide = 16384;
};

using DevicePtr = std::shared_ptr<Device>;

}  // namespace pellix::gpu
