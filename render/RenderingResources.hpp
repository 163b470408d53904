#pragma once
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Fatal.hpp"
#include "platform/core/Geometry.hpp"
#include "platform/gpu/Device.hpp"
#include "platform/gpu/TextureCache.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// The process's one set of GPU objects: device, queue, shader library, the standard quad and
// vertex functions, and the conversions between pictures and textures.
class RenderingResources {
public:
    static RenderingResources& shared();

    gpu::DevicePtr device;
    gpu::CommandQueuePtr commandQueue;
    gpu::ShaderLibraryPtr defaultLibrary;
    gpu::BufferPtr standardVertexBuffer;   // (−1, −1), (1, −1), (−1, 1), (1, 1)
    gpu::BufferPtr standardTextureBuffer;  // (0, 1), (1, 1), (0, 0), (1, 0)
    gpu::FunctionPtr standardVertexFunction;
    gpu::FunctionPtr standardTransformVertexFunction;
    std::shared_ptr<gpu::TextureCache> metalTextureCacheRef;

    // The picture upright at scale 1 and its floored point size; null when it has no pixels.
    gpu::TexturePtr getTextureFrom(const std::shared_ptr<img::Image>& image) const;
    gpu::TexturePtr getTextureFrom(const gpu::PixelBuffer* pixelBuffer, const gpu::TextureCache& cache) const;
    // The pixels copied into the top-left of the texture, rows on all cores.
    static void copyPixels(const img::Bitmap& pixels, gpu::Texture& texture);
    // A new texture of the size (truncated); a size that is not finite or is refused is fatal.
    gpu::TexturePtr getTextureOf(core::Size2D size) const;

    template <class T>
    gpu::BufferPtr getBufferFrom(const T& value) const {
        return device->newBuffer(&value, sizeof(T));
    }
    template <class T>
    gpu::BufferPtr getBufferFromArray(const std::vector<T>& values) const {
        if (values.empty()) core::fatal("getBufferFrom(array:) needs at least one element");
        return device->newBuffer(values.data(), values.size() * sizeof(T));
    }

    // Waits until every command buffer committed so far has run.
    void flushCommandQueue() const;
    // Clears the texture (only the area of it, when given) to the colour (red, green, blue,
    // alpha). With a command buffer the pass is only encoded into it; without, a new buffer is
    // committed here, without waiting.
    void clearTextureWithTexture(const gpu::TexturePtr& texture, std::array<float, 4> color = {0, 0, 0, 0},
                                 const gpu::CommandBufferPtr& commandBuffer = nullptr,
                                 std::optional<gpu::Region> area = std::nullopt) const;
    // The texture's pixels as a picture of scale 1, orientation up; flushes the queue first.
    std::shared_ptr<img::Image> imageFrom(const gpu::TexturePtr& texture, bool flush = true) const;

private:
    RenderingResources();
    gpu::TexturePtr textureWithPixels(const img::Bitmap& pixels) const;
};

}  // namespace pellix
