// The mask drawers: brush dabs into a mask, plain and faded copies, a tinted overlay, and
// taking a masked region out of a picture.
#include <cstdint>

#include "resources/shaders/Registration.hpp"
#include "resources/shaders/StandardVertices.hpp"

namespace pellix::shaders {
namespace {
using namespace gpu;

// A mask's value: white is selected. Masks are grey, so red stands for all three.
float maskValue(float4 m) { return m.x; }

// Moves the mask toward white (painting) or black (erasing) by the dab's coverage; the mask
// is also the target, so its current value is the destination.
struct MaskDab {
    static float4 shade(const FragmentContext& c) {
        const float coverage = c.sample(0, c.uv()).w;
        const float4 mask = c.destination();
        const float target = c.buffer<bool>(0) ? mask.w : 0.0f;
        const float v = mask.x + (target - mask.x) * coverage;
        return {v, v, v, mask.w};
    }
};

struct FadedCopy {
    static float4 shade(const FragmentContext& c) { return c.sample(0, c.uv()) * c.buffer<float>(0); }
};

struct TintedOverlay {
    static float4 shade(const FragmentContext& c) {
        const float4 picture = c.sample(0, c.uv());
        const float4 tint = c.buffer<float4>(0);
        const float strength = maskValue(c.sample(1, c.uv())) * tint.w;
        const float4 tinted{tint.x * picture.w, tint.y * picture.w, tint.z * picture.w, picture.w};
        return mix(picture, tinted, strength);
    }
};

struct MaskedRegion {
    static float4 shade(const FragmentContext& c) {
        const float4 picture = c.sample(0, c.uv());
        const float m = maskValue(c.sample(1, c.uv()));
        return c.buffer<std::int64_t>(0) == 0 ? picture * (1.0f - m) : picture * m;
    }
};

}  // namespace

void registerMaskDrawerShaders(ShaderLibrary& library) {
    library.addVertex<2>("maskDrawerVertex", transformedQuadVertex);
    library.addFragment<MaskDab>("maskDrawerFragment");
    library.addFragment<FadedCopy>("basicDrawerFragment");
    library.addFragment<TintedOverlay>("overlayDrawerFragment");
    library.addVertex<2>("PlusMinusVertex", quadVertex);
    library.addFragment<MaskedRegion>("PlusMinusFragment");
}

}  // namespace pellix::shaders
