// The teeth mask's colour difference.
#include <algorithm>
#include <cmath>

#include "resources/shaders/Lookup.hpp"
#include "resources/shaders/Registration.hpp"

namespace pellix::shaders {
namespace {
using namespace gpu;

// Within the parsing mask (texture 1), the teeth: bright, nearly neutral pixels that the teeth
// lookup (texture 2) moves only a little. Lips, gums and the dark of the mouth fall away.
struct ColourDifference {
    static float4 shade(const FragmentContext& c) {
        const float mask = c.sample(1, c.uv()).x;
        if (mask <= 0) return {0, 0, 0, 1};
        const float4 colour = unpremultiplied(c.sample(0, c.uv()));
        const float high = std::max({colour.x, colour.y, colour.z});
        const float low = std::min({colour.x, colour.y, colour.z});
        const float brightness = (colour.x + colour.y + colour.z) / 3.0f;
        float keep = clamp01((brightness - 0.3f) / 0.2f) * clamp01((0.5f - (high - low)) / 0.25f);
        if (c.hasTexture(2)) {
            const float4 whitened = lookupColour(c, 2, colour);
            const float dr = whitened.x - colour.x, dg = whitened.y - colour.y, db = whitened.z - colour.z;
            keep *= clamp01((0.6f - std::sqrt(dr * dr + dg * dg + db * db)) / 0.3f);
        }
        const float v = mask * keep;
        return {v, v, v, 1};
    }
};

}  // namespace

void registerTeethShaders(ShaderLibrary& library) {
    library.addFragment<ColourDifference>("colorDifference_fragment");
}

}  // namespace pellix::shaders
