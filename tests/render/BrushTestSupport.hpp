#pragma once
// Helpers of the brush and blend pass tests: reading textures back, stamps with known texels,
// and a library that also holds the through-the-mask kernel the passes build on.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gpu/Device.hpp"
#include "render/RenderingResources.hpp"
#include "resources/shaders/DefaultLibrary.hpp"
#include "resources/shaders/MaskBlend.hpp"

namespace pellix::test {

inline constexpr const char* kMaskBlendFunction = "maskBlendTest_fragment";

// The default library plus the mask blend, for passes under test.
inline void installLibraryWithMaskBlend() {
    gpu::Device::setDefaultLibraryProvider([] {
        auto library = shaders::makeDefaultLibrary();
        library->addFragment<shaders::MaskBlendFragment>(kMaskBlendFunction);
        return library;
    });
}

// A texture's pixels after every committed buffer ran (BGRA, premultiplied, top row first).
class Pixels {
public:
    explicit Pixels(const gpu::TexturePtr& texture)
        : width(texture->width()), height(texture->height()), bytes_(std::size_t(width) * height * 4) {
        RenderingResources::shared().flushCommandQueue();
        texture->getBytes(bytes_.data(), std::size_t(width) * 4, {0, 0, width, height});
    }
    const std::uint8_t* at(int x, int y) const { return bytes_.data() + (std::size_t(y) * width + x) * 4; }
    std::uint8_t blue(int x, int y) const { return at(x, y)[0]; }
    std::uint8_t alpha(int x, int y) const { return at(x, y)[3]; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    const int width, height;

private:
    std::vector<std::uint8_t> bytes_;
};

// A square stamp of `side` texels: opaque white throughout, or clear but for its centre texel.
inline gpu::TexturePtr stampTexture(int side, bool solid) {
    auto texture = RenderingResources::shared().getTextureOf({double(side), double(side)});
    std::vector<std::uint8_t> bytes(std::size_t(side) * side * 4, solid ? 255 : 0);
    if (!solid) std::fill_n(bytes.begin() + (std::size_t(side / 2) * side + side / 2) * 4, 4, 255);
    texture->replaceRegion({0, 0, side, side}, bytes.data(), std::size_t(side) * 4);
    return texture;
}

// One opaque texel at (side / 2, side / 2): each dab lights one pixel, at its centre.
inline gpu::TexturePtr dotStamp(int side) { return stampTexture(side, false); }
// Every texel opaque: each dab covers its square fully.
inline gpu::TexturePtr flatStamp(int side) { return stampTexture(side, true); }

}  // namespace pellix::test
