/*
 * Turns CPU pixels into a texture of the same size, checking the buffer before anything is
 * allocated.
 */
#include "platform/gpu/TextureCache.hpp"

namespace pellix::gpu {

TexturePtr TextureCache::textureFromPixelBuffer(const PixelBuffer& buffer) const {
    // A vector shorter than width × 4 × height would be read past its end by the copy; extra bytes
    // are ignored.
    if (buffer.width <= 0 || buffer.height <= 0 || buffer.bytes.size() < buffer.bytesPerRow() * buffer.height)
        return nullptr;
    auto texture = device_->newTexture({buffer.width, buffer.height, PixelFormat::bgra8Unorm,
                                        usageShaderRead | usageShaderWrite | usageRenderTarget});
    if (texture) texture->replaceRegion({0, 0, buffer.width, buffer.height}, buffer.bytes.data(), buffer.bytesPerRow());
    return texture;
}

}  // namespace pellix::gpu
