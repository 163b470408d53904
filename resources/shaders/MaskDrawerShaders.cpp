// The mask drawers: brush dabs into a mask, plain and faded copies, a tinted overlay, and
// taking a masked region out of a picture.
#include <cmath>
#include <cstdint>
#include <cstring>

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
    static float4 overlay(float4 picture, float mask, float4 tint) {
        const float strength = mask * tint.w;
        const float4 tinted{tint.x * picture.w, tint.y * picture.w, tint.z * picture.w, picture.w};
        return mix(picture, tinted, strength);
    }
    static float4 shade(const FragmentContext& c) {
        return overlay(c.sample(0, c.uv()), maskValue(c.sample(1, c.uv())), c.buffer<float4>(0));
    }
    // A mask covers little of the picture: where it is black the picture's bytes are copied, which
    // is what the arithmetic gives back there for a finite tint; elsewhere the arithmetic runs.
    static bool directServes(const FragmentBindings& b) { return b.textures[0] != nullptr; }
    static void direct(const DirectSpan& s) {
        const std::uint8_t* picture = s.sources[0];
        const std::uint8_t* mask = s.sources[1];
        const float4 tint = s.bindings->buffers[0].value<float4>();
        const bool finite = std::isfinite(tint.x) && std::isfinite(tint.y) && std::isfinite(tint.z) && std::isfinite(tint.w);
        if (!mask) {
            if (finite) std::memcpy(s.destination, picture, std::size_t(s.count) * 4);
            else for (int i = 0; i < s.count; ++i) packBGRA(overlay(unpackBGRA(picture + 4 * i), 0, tint), s.destination + 4 * i);
            return;
        }
        for (int i = 0; i < s.count;) {
            int end = i;
            if (finite)
                while (end < s.count && mask[4 * end + 2] == 0) ++end;
            if (end > i) {
                std::memcpy(s.destination + 4 * i, picture + 4 * i, std::size_t(end - i) * 4);
                i = end;
                continue;
            }
            packBGRA(overlay(unpackBGRA(picture + 4 * i), maskValue(unpackBGRA(mask + 4 * i)), tint), s.destination + 4 * i);
            ++i;
        }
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
