/*
 * Allocates a texture's pixels and copies rectangles between them and the caller's memory. The
 * constructor checks the size before it takes a block, and the deleter gives the block back with
 * the same byte count. Both copies clip their region to the texture first, then move one row at a
 * time.
 */
#include "platform/gpu/Texture.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/core/Fatal.hpp"
#include "platform/gpu/PixelMemory.hpp"

namespace pellix::gpu {

Texture::Texture(const TextureDescriptor& d)
    : width_(d.width), height_(d.height), format_(d.pixelFormat), usage_(d.usage), pixels_(nullptr, FreePixels{0}) {
    if (width_ <= 0 || height_ <= 0 || width_ > 16384 || height_ > 16384)
        core::fatal("texture size " + std::to_string(width_) + " x " + std::to_string(height_) + " is not supported");
    // The limits above keep this at 16384 × 4 × 16384 bytes, 1 GiB, at most.
    const std::size_t bytes = std::size_t(bytesPerRow()) * height_;
    pixels_ = std::unique_ptr<std::uint8_t, FreePixels>(pixel_memory::take(bytes, d.zeroed), FreePixels{bytes});
    // Memory refused (a tight `ulimit -v`) is no impossible state: the work that needed it stops.
    if (!pixels_) throw std::bad_alloc();
}

void Texture::FreePixels::operator()(std::uint8_t* p) const { pixel_memory::release(p, bytes); }

Region Region::clippedTo(int textureWidth, int textureHeight) const {
    if (isEmpty()) return {};
    // The far edges are summed in 64 bits, since x + width may pass the range of int. For a
    // texture 100 wide, x = -10 and width = 30 give x0 = 0 and x1 = 20, so 20 columns remain.
    const long long x0 = std::max(0, x), y0 = std::max(0, y);
    const long long x1 = std::min<long long>(textureWidth, static_cast<long long>(x) + width);
    const long long y1 = std::min<long long>(textureHeight, static_cast<long long>(y) + height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

namespace {
bool clip(Region& r, int width, int height) {
    r = r.clippedTo(width, height);
    return !r.isEmpty();
}
}  // namespace

void Texture::getBytes(void* destination, std::size_t destinationBytesPerRow, Region region) const {
    // The caller's memory is laid out from the corner asked for, not the clipped one. With x = -10
    // clipped to 0, each row is written from byte 40 on, and the bytes for pixels outside the
    // texture are left untouched.
    const Region asked = region;
    if (!clip(region, width_, height_)) return;
    auto* out = static_cast<std::uint8_t*>(destination);
    for (int y = 0; y < region.height; ++y)
        std::memcpy(out + (region.y - asked.y + y) * destinationBytesPerRow + (region.x - asked.x) * 4,
                    row(region.y + y) + region.x * 4, static_cast<std::size_t>(region.width) * 4);
}

void Texture::replaceRegion(Region region, const void* source, std::size_t sourceBytesPerRow) {
    const Region asked = region;
    if (!clip(region, width_, height_)) return;
    const auto* in = static_cast<const std::uint8_t*>(source);
    for (int y = 0; y < region.height; ++y)
        std::memcpy(row(region.y + y) + region.x * 4,
                    in + (region.y - asked.y + y) * sourceBytesPerRow + (region.x - asked.x) * 4,
                    static_cast<std::size_t>(region.width) * 4);
}

}  // namespace pellix::gpu
