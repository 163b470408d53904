/*
 * Creates GPU objects and turns away unusable descriptors with null or an error. The library
 * provider is process-wide state behind a mutex and has to be installed before a default library
 * is requested.
 */
#include "platform/gpu/Device.hpp"

#include <mutex>

namespace pellix::gpu {
namespace {
std::mutex providerMutex;
std::function<ShaderLibraryPtr()>& provider() {
    // Built on first use, so it is ready even if called during static initialisation.
    static std::function<ShaderLibraryPtr()> p;
    return p;
}
}  // namespace

std::shared_ptr<Device> Device::systemDefault() {
    static const auto device = std::make_shared<Device>();
    return device;
}

void Device::setDefaultLibraryProvider(std::function<ShaderLibraryPtr()> p) {
    std::lock_guard lock(providerMutex);
    provider() = std::move(p);
}

CommandQueuePtr Device::newCommandQueue() { return std::make_shared<CommandQueue>(); }

ShaderLibraryPtr Device::newDefaultLibrary() {
    std::function<ShaderLibraryPtr()> p;
    {
        std::lock_guard lock(providerMutex);
        // Copied under the lock but called outside it, so a provider may itself install another
        // without deadlock.
        p = provider();
    }
    return p ? p() : nullptr;
}

TexturePtr Device::newTexture(const TextureDescriptor& d) {
    // The limit is inclusive: a side of 16384 passes, 16385 gives null.
    if (d.width <= 0 || d.height <= 0 || d.width > maxTextureSide || d.height > maxTextureSide) return nullptr;
    return std::make_shared<Texture>(d);
}

BufferPtr Device::newBuffer(const void* bytes, std::size_t length) { return std::make_shared<Buffer>(bytes, length); }

core::Result<RenderPipelineStatePtr> Device::newRenderPipelineState(const RenderPipelineDescriptor& d) {
    if (!d.vertexFunction || !d.vertexFunction->vertex()) return core::Error{"no vertex function"};
    if (!d.fragmentFunction || !d.fragmentFunction->fragment()) return core::Error{"no fragment function"};
    return RenderPipelineStatePtr(std::make_shared<RenderPipelineState>(d));
}

}  // namespace pellix::gpu
