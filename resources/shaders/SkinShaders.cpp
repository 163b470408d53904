// The skin tools' passes: the automatic retouch's blend and its skin-mask step, the heal and
// smoothing brushes' pass and stroke preview, and teeth whitening.
#include <algorithm>
#include <cstring>

#include "resources/shaders/IntensityBlend.hpp"
#include "resources/shaders/Lookup.hpp"
#include "resources/shaders/MaskBlend.hpp"
#include "resources/shaders/Registration.hpp"

namespace pellix::shaders {
namespace {
using namespace gpu;

// Rows are worked in runs of this many pixels where a kernel needs a row of its own.
constexpr int kRun = 64;

void copyRow(const DirectSpan& s, const std::uint8_t* from) {
    std::memcpy(s.destination, from, static_cast<std::size_t>(s.count) * 4);
}

// out = picture + (processed − picture) × the mask's coverage, `processed` made a run at a time.
template <class MakeRun>
void blendRuns(const DirectSpan& s, const std::uint8_t* picture, const std::uint8_t* mask, MakeRun makeRun) {
    std::uint8_t processed[kRun * 4];
    for (int start = 0; start < s.count; start += kRun) {
        const int n = std::min(kRun, s.count - start);
        const std::size_t offset = static_cast<std::size_t>(start) * 4;
        makeRun(processed, offset, n);
        maskBlendRow(s.destination + offset, picture + offset, processed, mask + offset, n);
    }
}

// Texture 0 the picture, 1 the processed picture, 2 the mask: the processed colour where the mask
// is white, the picture where it is black, mixed linearly between.
struct ModifiedRetouch {
    static float4 shade(const FragmentContext& c) {
        const float2 uv = c.uv();
        if (!c.hasTexture(1)) return c.sample(0, uv);
        return mix(c.sample(0, uv), c.sample(1, uv), c.sample(2, uv).z);
    }
    static bool directServes(const FragmentBindings& b) { return b.textures[0] != nullptr; }
    static void direct(const DirectSpan& s) {
        if (s.sources[1] && s.sources[2]) maskBlendRow(s.destination, s.sources[0], s.sources[1], s.sources[2], s.count);
        else copyRow(s, s.sources[0]);
    }
};

// Texture 0 the picture the tool started from, 1 the strokes so far, 2 the mask, 3 the healed or
// smoothed picture, buffer 0 the erase switch (one byte): the strokes so far, replaced in
// proportion to the mask by the healed picture, or, erasing, by the picture the tool started from.
struct Inpaint {
    static int replacement(const FragmentBindings& b) {
        const BoundBytes& erase = b.buffers[0];
        const bool erasing = erase.data && erase.length >= 1 && static_cast<std::uint8_t>(erase.data[0]) != 0;
        return erasing ? 0 : 3;
    }
    static float4 shade(const FragmentContext& c) {
        const float2 uv = c.uv();
        const int from = replacement(*c.bindings);
        if (!c.hasTexture(from)) return c.sample(1, uv);
        return mix(c.sample(1, uv), c.sample(from, uv), c.sample(2, uv).z);
    }
    static bool directServes(const FragmentBindings& b) { return b.textures[1] != nullptr; }
    static void direct(const DirectSpan& s) {
        const std::uint8_t* from = s.sources[replacement(*s.bindings)];
        if (from && s.sources[2]) maskBlendRow(s.destination, s.sources[1], from, s.sources[2], s.count);
        else copyRow(s, s.sources[1]);
    }
};

// Texture 0 the strokes so far, 1 the mask, buffer 0 the preview colour (four floats, straight):
// the colour laid over the picture in proportion to the mask.
struct InpaintColor {
    static float4 colour(const FragmentBindings& b) {
        const BoundBytes& buffer = b.buffers[0];
        float4 c{};
        if (buffer.data && buffer.length >= sizeof(float4)) std::memcpy(&c, buffer.data, sizeof c);
        return {c.x * c.w, c.y * c.w, c.z * c.w, c.w};
    }
    static float4 shade(const FragmentContext& c) {
        const float2 uv = c.uv();
        return mix(c.sample(0, uv), colour(*c.bindings), c.sample(1, uv).z);
    }
    static bool directServes(const FragmentBindings& b) { return b.textures[0] != nullptr; }
    static void direct(const DirectSpan& s) {
        if (!s.sources[1]) return copyRow(s, s.sources[0]);
        std::uint8_t pixel[4];
        packBGRA(colour(*s.bindings), pixel);
        blendRuns(s, s.sources[0], s.sources[1], [&](std::uint8_t* run, std::size_t, int n) {
            for (int i = 0; i < n; ++i) std::memcpy(run + 4 * i, pixel, 4);
        });
    }
};

// Texture 0 the strokes so far, 1 the mask, 2 the smoothed picture, buffer 0 the smooth factor
// (one float, 0…1): the smoothed picture mixed in through the mask, scaled by the factor.
struct SmoothBlend {
    static float factor(const FragmentBindings& b) {
        const BoundBytes& buffer = b.buffers[0];
        float f = 1;
        if (buffer.data && buffer.length >= sizeof f) std::memcpy(&f, buffer.data, sizeof f);
        return std::clamp(f, 0.0f, 1.0f);
    }
    static float4 shade(const FragmentContext& c) {
        const float2 uv = c.uv();
        if (!c.hasTexture(2)) return c.sample(0, uv);
        return mix(c.sample(0, uv), c.sample(2, uv), c.sample(1, uv).z * factor(*c.bindings));
    }
    static bool directServes(const FragmentBindings& b) { return b.textures[0] != nullptr; }
    static void direct(const DirectSpan& s) {
        const std::uint8_t* smooth = s.sources[2];
        if (!smooth || !s.sources[1]) return copyRow(s, s.sources[0]);
        const float f = factor(*s.bindings);
        if (f >= 1) return maskBlendRow(s.destination, s.sources[0], smooth, s.sources[1], s.count);
        // The smoothed picture only part of the way, then through the mask as usual.
        const int weight = static_cast<int>(f * 256 + 0.5f);
        const std::uint8_t* picture = s.sources[0];
        blendRuns(s, picture, s.sources[1], [&](std::uint8_t* run, std::size_t offset, int n) {
            for (int i = 0; i < n * 4; ++i) {
                const int from = picture[offset + i];
                run[i] = static_cast<std::uint8_t>(from + (((smooth[offset + i] - from) * weight + 128) >> 8));
            }
        });
    }
};

// Texture 0 the picture, 1 the teeth mask, 2 the picture whitened by the teeth lookup, 3 the
// picture whitened by the colour shift and tone curve: where the mask is set, the picture moves to
// the mean of the two whitened versions (to the one there is, when only one is bound). The mask's
// coverage (its blue) is the whitening's strength (its alpha, the slider) times how much of the
// pixel is teeth. Its soft edge lies on the teeth in the lip's shadow, the yellowest of them: there
// the colour cast goes three times as fast as the lightening, so a pixel a third teeth loses as
// much of its cast as the teeth within, and the edge fades in lightness alone, without a rim of the
// old yellow.
struct TeethWhitening {
    static float4 whiten(float4 picture, float4 whitened, float coverage, float strength) {
        const float was = luma(picture), now = luma(whitened);
        const float lightness = was + (now - was) * coverage, cast = std::min(strength, 3 * coverage);
        const auto channel = [&](float p, float w) { return lightness + (p - was) + ((w - now) - (p - was)) * cast; };
        const float alpha = picture.w + (whitened.w - picture.w) * coverage;
        const auto inside = [&](float v) { return std::clamp(v, 0.0f, alpha); };
        return {inside(channel(picture.x, whitened.x)), inside(channel(picture.y, whitened.y)),
                inside(channel(picture.z, whitened.z)), alpha};
    }
    static float4 shade(const FragmentContext& c) {
        const float2 uv = c.uv();
        const bool lookup = c.hasTexture(2), shifted = c.hasTexture(3);
        if (!lookup && !shifted) return c.sample(0, uv);
        const float4 whitened = lookup && shifted ? (c.sample(2, uv) + c.sample(3, uv)) * 0.5f
                                                  : c.sample(lookup ? 2 : 3, uv);
        const float4 mask = c.sample(1, uv);
        return whiten(c.sample(0, uv), whitened, mask.z, mask.w);
    }
    static bool directServes(const FragmentBindings& b) { return b.textures[0] != nullptr; }
    static void direct(const DirectSpan& s) {
        const std::uint8_t* lookup = s.sources[2];
        const std::uint8_t* shifted = s.sources[3];
        const std::uint8_t* picture = s.sources[0];
        const std::uint8_t* mask = s.sources[1];
        if (!mask || (!lookup && !shifted)) return copyRow(s, picture);
        for (int i = 0; i < s.count; ++i) {
            const std::size_t at = static_cast<std::size_t>(i) * 4;
            if (mask[at] == 0) {
                // A run outside the teeth is the picture as it is.
                int end = i + 1;
                while (end < s.count && mask[static_cast<std::size_t>(end) * 4] == 0) ++end;
                std::memcpy(s.destination + at, picture + at, static_cast<std::size_t>(end - i) * 4);
                i = end - 1;
                continue;
            }
            const float4 whitened = lookup && shifted ? (unpackBGRA(lookup + at) + unpackBGRA(shifted + at)) * 0.5f
                                                      : unpackBGRA((lookup ? lookup : shifted) + at);
            packBGRA(whiten(unpackBGRA(picture + at), whitened, mask[at] * (1.0f / 255), mask[at + 3] * (1.0f / 255)),
                     s.destination + at);
        }
    }
};

}  // namespace

void registerSkinShaders(ShaderLibrary& library) {
    library.addFragment<IntensityBlendFragment>("autoRetouch_fragment");
    library.addFragment<ModifiedRetouch>("modifiedRetouch_fragment");
    library.addFragment<Inpaint>("inpaint_fragment");
    library.addFragment<InpaintColor>("inpaintColor_fragment");
    library.addFragment<SmoothBlend>("smoothBlend_fragment");
    library.addFragment<TeethWhitening>("teethWhitening_fragment");
}

}  // namespace pellix::shaders
