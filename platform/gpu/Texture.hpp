#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace pellix::gpu {

enum class PixelFormat { bgra8Unorm };

enum TextureUsage : unsigned {
    usageShaderRead = 1,
    usageShaderWrite = 2,
    usageRenderTarget = 4,
};

struct TextureDescriptor {
    int width = 0;
    int height = 0;
    PixelFormat pixelFormat = PixelFormat::bgra8Unorm;
    unsigned usage = usageShaderRead;
    // False when the maker writes every pixel at once: its pixels then start as they happen to be.
    bool zeroed = true;
};

struct Region {
    int x = 0, y = 0, width = 0, height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    // The part of the region inside a width × height texture; empty when none.
    Region clippedTo(int textureWidth, int textureHeight) const;
};

// A 2D texture of BGRA 8-bit pixels (premultiplied alpha by convention), rows top first,
// zero-initialised (unless its descriptor says otherwise), readable and writable by the CPU.
class Texture {
public:
    explicit Texture(const TextureDescriptor& descriptor);

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat pixelFormat() const { return format_; }
    unsigned usage() const { return usage_; }
    std::size_t bytesPerRow() const { return static_cast<std::size_t>(width_) * 4; }
    std::string label;

    std::uint8_t* row(int y) { return pixels_.get() + y * bytesPerRow(); }
    const std::uint8_t* row(int y) const { return pixels_.get() + y * bytesPerRow(); }
    std::uint8_t* data() { return pixels_.get(); }
    const std::uint8_t* data() const { return pixels_.get(); }

    // Copies a region out of or into the texture; rows of the caller's memory are bytesPerRow apart.
    void getBytes(void* destination, std::size_t destinationBytesPerRow, Region region) const;
    void replaceRegion(Region region, const void* source, std::size_t sourceBytesPerRow);

private:
    int width_;
    int height_;
    PixelFormat format_;
    unsigned usage_;
    struct FreePixels {
        void operator()(std::uint8_t* p) const;
        std::size_t bytes;
    };
    // From the pixel memory (see PixelMemory.hpp).
    std::unique_ptr<std::uint8_t, FreePixels> pixels_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace pellix::gpu
