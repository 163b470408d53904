// The filter passes' blend: the picture moved towards its filtered version by an intensity, and
// the light effect's plain copy of its composed picture.
#include <cstring>

#include "resources/shaders/IntensityBlend.hpp"
#include "resources/shaders/Registration.hpp"
#include "resources/shaders/StandardVertices.hpp"

namespace pellix::shaders {
namespace {
using namespace gpu;

// The colour of texture 0.
struct LightFX {
    static constexpr bool overwrites = true;
    static float4 shade(const FragmentContext& c) { return c.sample(0, c.uv()); }
    static void direct(const DirectSpan& s) {
        if (s.sources[0]) std::memcpy(s.destination, s.sources[0], static_cast<std::size_t>(s.count) * 4);
        else std::memset(s.destination, 0, static_cast<std::size_t>(s.count) * 4);
    }
};

}  // namespace

void registerFilterBlendShaders(ShaderLibrary& library) {
    library.addVertex<2>("commonBlend_vertex", quadVertex);
    library.addFragment<IntensityBlendFragment>("fxlaneBlend_fragment");
    library.addFragment<LightFX>("lightFX_fragment");
}

}  // namespace pellix::shaders
