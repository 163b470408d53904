// The lip colour, hair colour and eyelash passes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "resources/shaders/HairColouring.hpp"
#include "resources/shaders/Lookup.hpp"
#include "resources/shaders/Registration.hpp"
#include "resources/shaders/StandardVertices.hpp"

namespace pellix::shaders {
namespace {
using namespace gpu;

struct Floats3 {
    float a, b, c;
};

// A quad anywhere on the picture: varyings 0, 1 are the picture's own coordinate under the
// vertex (so source and mask are read where the pixel is), 2, 3 the coordinate of buffer 1
// across the quad (overlays and box positions).
void boxVertex(const VertexInputs& in, unsigned id, VertexOut& out) {
    const float2 p = id < in.count<float2>(0) ? in.buffer<float2>(0)[id] : float2{};
    const float2 t = id < in.count<float2>(1) ? in.buffer<float2>(1)[id] : float2{};
    out.position = {p.x, p.y, 0, 1};
    out.varyings[0] = (p.x + 1) * 0.5f;
    out.varyings[1] = (1 - p.y) * 0.5f;
    out.varyings[2] = t.x;
    out.varyings[3] = t.y;
}

float4 straight(float4 c) { return unpremultiplied(c); }
float4 premultiplied(float4 c) { return {c.x * c.w, c.y * c.w, c.z * c.w, c.w}; }

// Lip colour. Textures: 0 source, 1 lip mask, 2 overlay (picture mode). Buffers: 0 [spotlight,
// spotlight, opacity], 1 colour A, 2 colour B, 3 colour flag, 4 the lip's mean lightness (a lip of
// middle lightness when unbound). Colour A lies at the quad's bottom, B at its top: for the lower
// lip its outer edge and the middle line, for the upper lip the middle line and its outer edge. The
// spotlight is the pigment's cover; what it leaves shows the lip's own sheen. The opacity weighs
// the whole through the mask; outside the mask the source stays. The pigment takes the lip's light
// and shade: a pixel as much lighter or darker than the lip's mean as it was, so creases stay as
// dark and highlights as light under any pigment, a dark one included.
struct LipRecolorFragment {
    static constexpr float kMiddleLip = 0.5f;

    // The colour with the lightness `y`, its hue kept, brought back inside the colour cube
    // towards its own grey.
    static float4 withLightness(float4 colour, float y) {
        const float d = y - luma(colour);
        float4 c{colour.x + d, colour.y + d, colour.z + d, colour.w};
        const float l = luma(c);
        const float lo = std::min({c.x, c.y, c.z}), hi = std::max({c.x, c.y, c.z});
        float k = 1;
        if (lo < 0) k = std::min(k, l / (l - lo));
        if (hi > 1) k = std::min(k, (1 - l) / (hi - l));
        return {l + (c.x - l) * k, l + (c.y - l) * k, l + (c.z - l) * k, c.w};
    }

    // The pigment's lightness moved by `d`, the pixel's difference from the lip's mean: one for one,
    // but for a soft knee near black and white instead of a clip, so the deepest creases under a
    // dark pigment and the brightest highlights under a light one keep some shape.
    static float shadedLightness(float pigment, float d) { return 1 - softPositive(1 - softPositive(pigment + d)); }

    // knee · ln(1 + e^(v / knee)): v itself from 8 knees up, nothing from −8 down (less than a
    // two-hundredth of a byte's step), between them read from a table, as two logarithms and
    // exponentials a pixel cost the lip pass about a quarter of its time.
    static constexpr float kKnee = 0.05f, kKneeSpan = 8 * kKnee;
    static constexpr int kKneeSteps = 256;
    static float softPositive(float v) {
        if (v >= kKneeSpan) return v;
        if (v <= -kKneeSpan) return 0;
        static const std::array<float, kKneeSteps + 1> table = [] {
            std::array<float, kKneeSteps + 1> t{};
            for (int i = 0; i <= kKneeSteps; ++i) {
                const double at = -kKneeSpan + 2.0 * kKneeSpan * i / kKneeSteps;
                t[i] = static_cast<float>(kKnee * std::log1p(std::exp(at / kKnee)));
            }
            return t;
        }();
        const float position = (v + kKneeSpan) * (kKneeSteps / (2 * kKneeSpan));
        const int i = std::min(static_cast<int>(position), kKneeSteps - 1);
        return table[i] + (table[i + 1] - table[i]) * (position - static_cast<float>(i));
    }

    static float4 shade(const FragmentContext& c) {
        const float4 source = c.sample(0, c.uv());
        const float mask = c.sample(1, c.uv()).x;
        if (mask <= 0 || source.w <= 0) return source;
        const Floats3& p = c.buffer<Floats3>(0);
        const float4 lip = straight(source);
        const float y = luma(lip);
        float4 pigment;
        float cover = p.a;
        if (c.buffer<std::uint8_t>(3)) {
            pigment = mix(c.buffer<float4>(2), c.buffer<float4>(1), c.varying(3));
        } else {
            const float4 overlay = straight(c.sample(2, {c.varying(2), c.varying(3)}));
            pigment = overlay;
            cover *= overlay.w;
        }
        std::size_t bound = 0;
        const float* lipMean = c.bufferArray<float>(4, bound);
        const float mean = bound ? *lipMean : kMiddleLip;
        float4 painted = withLightness(pigment, shadedLightness(clamp01(luma(pigment)), y - mean));
        painted.w = lip.w;
        painted = mix(lip, painted, cover);
        const float sheen = (1 - p.b) * 0.5f * smoothstep(0.55f, 0.85f, y);
        painted = painted + float4{sheen, sheen, sheen, 0};
        painted = {clamp01(painted.x), clamp01(painted.y), clamp01(painted.z), lip.w};
        return premultiplied(mix(lip, painted, clamp01(p.c * mask)));
    }
};

// Hair colour. Textures: 0 source, 1 hair mask, 2 white lookup, 3 dark lookup. Buffers: 0 width,
// 1 height (the source's, in pixels), 2 [opacity, intensity, feather], 3 method, 4 colour down,
// 5 colour up. A pass that wants each row coloured in one tight loop binds the hair's box as buffer
// 7 (left, top, width, height in pixels) and leaves the lookups unbound; for the lookup methods it
// then binds their HairLookupTable as buffer 6. Pixels outside the mask keep the source.
struct MakeupHairFragment {
    struct Box {
        float left, top, width, height;
    };

    static HairColouring colouring(const FragmentContext& c) {
        const Floats3& p = c.buffer<Floats3>(2);
        HairColouring h;
        h.method = c.buffer<std::int64_t>(3);
        h.setColours(c.buffer<float4>(4), c.buffer<float4>(5));
        h.intensity = p.b;
        h.feather = p.c;
        h.whiteLookup = 2;
        h.darkLookup = 3;
        return h;
    }

    static float4 shade(const FragmentContext& c) {
        const std::int64_t width = c.buffer<std::int64_t>(0), height = c.buffer<std::int64_t>(1);
        const Texture* source = c.texture(0);
        const Texture* mask = c.texture(1);
        // The source and mask at this very pixel when they have the picture's size.
        const bool oneToOne = source && mask && source->width() == width && source->height() == height &&
                              mask->width() == width && mask->height() == height;
        const float coverage = oneToOne ? c.texture(1)->row(c.y)[c.x * 4 + 2] * (1.0f / 255) : c.sample(1, c.uv()).x;
        const float4 pixel = oneToOne ? c.read(0, c.x, c.y) : c.sample(0, c.uv());
        if (coverage <= 0 || pixel.w <= 0) return pixel;
        const HairColouring h = colouring(c);
        const float4 hair = straight(pixel);
        const float4 coloured = colourHair(c, h, hair, c.varying(2), c.varying(3));
        return premultiplied(mix(hair, coloured, clamp01(c.buffer<Floats3>(2).a * coverage)));
    }

    static bool directServes(const FragmentBindings& b) {
        if (b.buffers[7].length != sizeof(Box) || b.textures[2] || b.textures[3]) return false;
        const auto* method = b.buffers[3].length >= sizeof(std::int64_t) ? reinterpret_cast<const std::int64_t*>(b.buffers[3].data) : nullptr;
        const bool lookups = method && (*method == hairLut || *method == hairLutUp);
        return !lookups || b.buffers[6].length == HairLookupTable::entries * sizeof(std::uint32_t);
    }

    static void direct(const DirectSpan& s) {
        FragmentContext c;
        c.bindings = s.bindings;
        const HairColouring h = colouring(c);
        const float opacity = clamp01(c.buffer<Floats3>(2).a);
        std::size_t count = 0;
        const std::uint32_t* table = h.usesLookups() ? c.bufferArray<std::uint32_t>(6, count) : nullptr;
        const float strength = 0.5f + 0.5f * clamp01(h.intensity);
        const Box& box = c.buffer<Box>(7);
        const float v = (s.y + 0.5f - box.top) / box.height;
        const std::uint8_t* source = s.sources[0];
        const std::uint8_t* mask = s.sources[1];
        // The plain lookup method colours its opaque pixels many at a time.
        const bool runs = table && h.method == hairLut;
        for (int i = 0; i < s.count; ++i) {
            if (runs) {
                i += HairLookupTable::blendOpaqueRun(table, source + 4 * i, mask + 4 * i, s.destination + 4 * i,
                                                     s.count - i, strength * opacity);
                if (i == s.count) break;
            }
            if (mask[4 * i + 2] == 0) {
                // A run outside the hair is the picture as it is.
                int end = i + 1;
                while (end < s.count && mask[4 * end + 2] == 0) ++end;
                std::memcpy(s.destination + 4 * i, source + 4 * i, static_cast<std::size_t>(end - i) * 4);
                i = end - 1;
                continue;
            }
            const std::uint8_t* in = source + 4 * i;
            std::uint8_t* out = s.destination + 4 * i;
            const float cover = mask[4 * i + 2] * (1.0f / 255);
            if (in[3] == 0) {
                std::memcpy(out, in, 4);
                continue;
            }
            const float4 pixel = unpackBGRA(in);
            const float4 hair = in[3] == 255 ? pixel : straight(pixel);
            if (table) {
                // The lookups' colour from the table, over the hair by the method's weight.
                float weight = strength * opacity * cover;
                if (h.method == hairLutUp) weight *= smoothstep(0.2f, 0.55f, luma(hair));
                const int weight256 = static_cast<int>(weight * 256 + 0.5f);
                if (in[3] == 255) {
                    HairLookupTable::blend(table, in, out, weight256);
                } else {
                    std::uint8_t straightBytes[4], blended[4];
                    packBGRA({hair.x, hair.y, hair.z, 1}, straightBytes);
                    HairLookupTable::blend(table, straightBytes, blended, weight256);
                    packBGRA(premultiplied({blended[2] / 255.0f, blended[1] / 255.0f, blended[0] / 255.0f, hair.w}), out);
                }
                continue;
            }
            const float u = (s.x + i + 0.5f - box.left) / box.width;
            const float4 coloured = colourHair(c, h, hair, u, v);
            packBGRA(premultiplied(mix(hair, coloured, clamp01(opacity * cover))), out);
        }
    }
};

// The hair thumbnail: the built-in hair picture (texture 0, its alpha the hair) coloured by the
// method at the record's default strength. Textures 1, 2 the lookups; buffers: 0 width, 1 height,
// 2 method, 3 colour down, 4 colour up.
struct HairThumbnailFragment {
    static float4 shade(const FragmentContext& c) {
        const float4 pixel = c.sample(0, c.uv());
        if (pixel.w <= 0) return pixel;
        HairColouring h;
        h.method = c.buffer<std::int64_t>(2);
        h.setColours(c.buffer<float4>(3), c.buffer<float4>(4));
        h.intensity = h.method == hairOmbre ? 0.7f : h.method == hairGradient ? 0.2f : 0.5f;
        h.whiteLookup = 1;
        h.darkLookup = 2;
        return premultiplied(colourHair(c, h, straight(pixel), c.uv().x, c.uv().y));
    }
};

// An eyelash strip: the lash picture (texture 0) with its alpha scaled by the opacity (buffer 0),
// premultiplied, for the pipeline's blending over the picture.
struct EyeFragment {
    static float4 shade(const FragmentContext& c) { return c.sample(0, c.uv()) * clamp01(c.buffer<float>(0)); }
};

}  // namespace

void registerMakeupShaders(ShaderLibrary& library) {
    library.addVertex<4>("lipRecolorVertex", boxVertex);
    library.addFragment<LipRecolorFragment>("lipRecolorFragment");
    library.addVertex<4>("makeupHair_vertex", boxVertex);
    library.addFragment<MakeupHairFragment>("makeupHair_fragment");
    library.addFragment<HairThumbnailFragment>("hair_fragment_func");
    library.addVertex<2>("eyeVertex", quadVertex);
    library.addFragment<EyeFragment>("eyeFragment");
}

}  // namespace pellix::shaders
