#pragma once
#include <opencv2/core.hpp>

#include "render/RenderingResources.hpp"
#include "tests/platform/filters/FilterTestSupport.hpp"

namespace pellix::test {

inline RenderingResources& resources() { return RenderingResources::shared(); }

// The texture's pixels as a picture (after the GPU finished).
inline img::Bitmap pixelsOf(const gpu::TexturePtr& texture) { return *resources().imageFrom(texture)->pixels(); }

inline gpu::TexturePtr textureOf(const img::ImagePtr& picture) { return resources().getTextureFrom(picture); }

}  // namespace pellix::test
