#pragma once
#include <optional>
#include <vector>

#include "platform/gpu/Shader.hpp"

namespace pellix::gpu {

enum class PrimitiveType { triangle, triangleStrip };

// One row span of one triangle, with the planes its varyings are interpolated from
// (value = a·x + b·y + c at pixel centres; divided by the 1/w plane when perspective).
struct SpanSetup {
    int y, x0, x1;  // pixels [x0, x1) of row y
    int varyingCount;
    bool perspective;
    const float* a;
    const float* b;
    const float* c;
    float wA, wB, wC;
    Texture* target;
    const FragmentBindings* bindings;
};

// A kernel that can shade some spans whole, to the bytes its pixel loop gives and faster, has
// `static bool shadeWholeSpan(const SpanSetup&, bool blend)`, answering false for a span it leaves
// to the pixel loop.
template <class Kernel>
concept ShadesWholeSpans = requires(const SpanSetup& s) {
    { Kernel::shadeWholeSpan(s, true) } -> std::same_as<bool>;
};

// Ties a fragment kernel into the span loop.
template <class Kernel>
class FragmentFunctionOf final : public FragmentFunction {
public:
    void shadeSpan(const SpanSetup& s, bool blend) const override {
        if constexpr (ShadesWholeSpans<Kernel>)
            if (Kernel::shadeWholeSpan(s, blend)) return;
        float varyings[maxVaryings] = {};
        float rowBase[maxVaryings];
        const float yc = static_cast<float>(s.y) + 0.5f;
        const int n = s.varyingCount;
        for (int i = 0; i < n; ++i) rowBase[i] = s.b[i] * yc + s.c[i];
        const float wRow = s.wB * yc + s.wC;
        FragmentContext ctx;
        ctx.varyings = varyings;
        ctx.y = s.y;
        ctx.bindings = s.bindings;
        std::uint8_t* out = s.target->row(s.y) + s.x0 * 4;
        for (int x = s.x0; x < s.x1; ++x, out += 4) {
            const float xc = static_cast<float>(x) + 0.5f;
            if (s.perspective) {
                const float w = 1.0f / (s.wA * xc + wRow);
                for (int i = 0; i < n; ++i) varyings[i] = (s.a[i] * xc + rowBase[i]) * w;
            } else {
                for (int i = 0; i < n; ++i) varyings[i] = s.a[i] * xc + rowBase[i];
            }
            ctx.x = x;
            ctx.destinationPixel = out;
            float4 colour = Kernel::shade(ctx);
            if (blend) colour = colour + unpackBGRA(out) * (1.0f - colour.w);
            packBGRA(colour, out);
        }
    }

    bool hasDirectPath() const override { return HasDirectPath<Kernel>; }

    bool directPathServes(const FragmentBindings& bindings) const override {
        if constexpr (ChoosesDirectPath<Kernel>) return Kernel::directServes(bindings);
        else return true;
    }

    void directSpan(const DirectSpan& span) const override {
        if constexpr (HasDirectPath<Kernel>) Kernel::direct(span);
    }

    bool overwritesSpans() const override { return OverwritesTarget<Kernel>; }
};

struct ClipVertex {
    float4 position;
    float varyings[maxVaryings];
};

// Draws triangles into the target, rows spread across all cores. Pixel ownership follows the
// top-left rule on a 1/256-pixel grid, so triangles sharing an edge never draw a pixel twice.
class Rasterizer {
public:
    struct Draw {
        const VertexFunction* vertex;
        const FragmentFunction* fragment;
        bool blending;
        PrimitiveType primitive;
        unsigned vertexStart;
        unsigned vertexCount;
        const VertexInputs* vertexInputs;
        const FragmentBindings* fragmentBindings;
        Texture* target;
        // The whole target is cleared to this colour first (a pass's clear with its first draw):
        // each row just before it is drawn, while it is in the cache.
        const float4* clearFirst = nullptr;
        // Only this part of the target is cleared and drawn (a scissor): the rest keeps its pixels.
        std::optional<Region> area = std::nullopt;
    };

    static void draw(const Draw& draw);
    // The whole target, or only the area of it.
    static void clear(Texture& target, float4 colour, std::optional<Region> area = std::nullopt);
};

}  // namespace pellix::gpu
