#pragma once
// The colour of texture 0 at the coordinate: a copy of the source (clear where none is bound).
#include <cstring>

#include "platform/gpu/Shader.hpp"

namespace pellix::shaders {

struct CopyFragment {
    static constexpr bool overwrites = true;
    static gpu::float4 shade(const gpu::FragmentContext& c) { return c.sample(0, c.uv()); }
    static void direct(const gpu::DirectSpan& s) {
        if (s.sources[0]) std::memcpy(s.destination, s.sources[0], static_cast<std::size_t>(s.count) * 4);
        else std::memset(s.destination, 0, static_cast<std::size_t>(s.count) * 4);
    }
};

}  // namespace pellix::shaders
