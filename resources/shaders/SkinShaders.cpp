// The skin tools' passes: the automatic retouch's blend and its skin-mask step, the heal and
// smoothing brushes' pass and stroke preview, and teeth whitening.
#include <algorithm>
#include <cstring>

#include "resources/shaders/IntensityBlend.hpp"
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
// the mean of the two whitened versions (to the one there is, when only one is bound).
struct TeethWhitening {
    static float4 shade(const FragmentContext& c) {
        const float2 uv = c.uv();
        const bool lookup = c.hasTexture(2), shifted = c.hasTexture(3);
        if (!lookup && !shifted) return c.sample(0, uv);
        const float4 whitened = lookup && shifted ? (c.sample(2, uv) + c.sample(3, uv)) * 0.5f
                                                  : c.sample(lookup ? 2 : 3, uv);
        return mix(c.sample(0, uv), whitened, c.sample(1, uv).z);
    }
    static bool directServes(const FragmentBindings& b) { return b.textures[0] != nullptr; }
    static void direct(const DirectSpan& s) {
        const std::uint8_t* lookup = s.sources[2];
        const std::uint8_t* shifted = s.sources[3];
        if (!s.sources[1] || (!lookup && !shifted)) return copyRow(s, s.sources[0]);
        if (!lookup || !shifted) return maskBlendRow(s.destination, s.sources[0], lookup ? lookup : shifted, s.sources[1], s.count);
        blendRuns(s, s.sources[0], s.sources[1], [&](std::uint8_t* run, std::size_t offset, int n) {
            for (int i = 0; i < n * 4; ++i) run[i] = static_cast<std::uint8_t>((lookup[offset + i] + shifted[offset + i] + 1) >> 1);
        });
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
