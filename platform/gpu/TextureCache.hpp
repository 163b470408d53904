#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/Device.hpp"

namespace pellix::gpu {

// CPU-side pixels in 32-bit BGRA (premultiplied), one plane.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;  // width × 4 bytes per row
    std::size_t bytesPerRow() const { return static_cast<std::size_t>(width) * 4; }
};

// Makes textures of pixel buffers.
class TextureCache {
public:
    explicit TextureCache(DevicePtr device) : device_(std::move(device)) {}
    // Null when the buffer is empty or the device refuses its size.
    TexturePtr textureFromPixelBuffer(const PixelBuffer& buffer) const;

private:
    DevicePtr device_;
};

}  // namespace pellix::gpu
