// The filter passes' blend: the picture moved towards its filtered version by an intensity, and
// the light effect's plain copy of its composed picture.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "resources/shaders/ByteMath.hpp"
#include "resources/shaders/Registration.hpp"
#include "resources/shaders/StandardVertices.hpp"

namespace pellix::shaders {
namespace {
using namespace gpu;

// The intensity of buffer 0 as a weight of 0 … 255; not a number counts as 0.
inline int weightOf(const FragmentBindings& b) {
    const BoundBytes& buffer = b.buffers[0];
    float t = 0;
    if (buffer.data && buffer.length >= sizeof(float)) std::memcpy(&t, buffer.data, sizeof t);
    if (!(t > 0)) return 0;
    return t >= 1 ? 255 : static_cast<int>(std::lround(t * 255));
}

// Texture 0 the picture, texture 1 the filtered picture, buffer 0 the intensity: picture +
// (filtered − picture) × intensity. Without a filtered picture the picture stays as it is.
struct FxlaneBlend {
    static float4 shade(const FragmentContext& c) {
        const float2 uv = c.uv();
        if (!c.hasTexture(1)) return c.sample(0, uv);
        return mix(c.sample(0, uv), c.sample(1, uv), weightOf(*c.bindings) / 255.0f);
    }
    static bool directServes(const FragmentBindings& b) { return b.textures[0] != nullptr; }
    static void direct(const DirectSpan& s) {
        const std::size_t bytes = static_cast<std::size_t>(s.count) * 4;
        const int w = s.sources[1] ? weightOf(*s.bindings) : 0;
        const std::uint8_t* a = s.sources[0];
        const std::uint8_t* b = s.sources[1];
        if (w == 0) std::memcpy(s.destination, a, bytes);
        else if (w == 255) std::memcpy(s.destination, b, bytes);
        else
            for (std::size_t i = 0; i < bytes; ++i)
                s.destination[i] = divideBy255(static_cast<std::uint16_t>(a[i] * (255 - w) + b[i] * w));
    }
};

// The colour of texture 0.
struct LightFX {
    static float4 shade(const FragmentContext& c) { return c.sample(0, c.uv()); }
    static void direct(const DirectSpan& s) {
        if (s.sources[0]) std::memcpy(s.destination, s.sources[0], static_cast<std::size_t>(s.count) * 4);
        else std::memset(s.destination, 0, static_cast<std::size_t>(s.count) * 4);
    }
};

}  // namespace

void registerFilterBlendShaders(ShaderLibrary& library) {
    library.addVertex<2>("commonBlend_vertex", quadVertex);
    library.addFragment<FxlaneBlend>("fxlaneBlend_fragment");
    library.addFragment<LightFX>("lightFX_fragment");
}

}  // namespace pellix::shaders
