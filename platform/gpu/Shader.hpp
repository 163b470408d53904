#pragma once
// How shader functions are written. A vertex function fills clip-space positions and varyings
// for each vertex; a fragment function computes one colour per pixel from a FragmentContext.
// Fragment functions are templates instantiated into the rasteriser's span loop, so a pixel
// costs no virtual call; only each row span goes through one.
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/gpu/Math.hpp"
#include "platform/gpu/Texture.hpp"

namespace pellix::gpu {

constexpr int maxVaryings = 8;   // varyings 0 and 1 are the texture coordinate by convention
constexpr int maxBindings = 8;   // vertex buffers, fragment buffers, fragment textures

struct BoundBytes {
    const std::byte* data = nullptr;
    std::size_t length = 0;

    // The bytes as one T when they hold at least one, else zero; copied, so any alignment reads.
    template <class T>
    T value() const {
        T result{};
        if (data && length >= sizeof(T)) std::memcpy(&result, data, sizeof(T));
        return result;
    }
};

struct VertexInputs {
    BoundBytes buffers[maxBindings];

    template <class T>
    const T* buffer(int index) const { return reinterpret_cast<const T*>(buffers[index].data); }
    template <class T>
    std::size_t count(int index) const { return buffers[index].length / sizeof(T); }
};

struct VertexOut {
    float4 position;               // clip space
    float varyings[maxVaryings] = {};
};

struct FragmentBindings {
    const Texture* textures[maxBindings] = {};
    BoundBytes buffers[maxBindings];
};

inline float4 unpackBGRA(const std::uint8_t* p) {
    constexpr float s = 1.0f / 255.0f;
    return {p[2] * s, p[1] * s, p[0] * s, p[3] * s};
}

inline std::uint8_t toByte(float v) {
    v = v * 255.0f + 0.5f;
    return static_cast<std::uint8_t>(v <= 0 ? 0 : (v >= 255 ? 255 : v));
}

inline void packBGRA(float4 c, std::uint8_t* p) {
    p[0] = toByte(c.z);
    p[1] = toByte(c.y);
    p[2] = toByte(c.x);
    p[3] = toByte(c.w);
}

// What a fragment function sees for the pixel being shaded.
class FragmentContext {
public:
    const float* varyings = nullptr;
    int x = 0, y = 0;                       // pixel of the target, top-left origin
    const FragmentBindings* bindings = nullptr;
    std::uint8_t* destinationPixel = nullptr;

    float2 uv() const { return {varyings[0], varyings[1]}; }
    float varying(int i) const { return varyings[i]; }

    // The colour already in the target at this pixel (brushes blend by themselves).
    float4 destination() const { return unpackBGRA(destinationPixel); }

    template <class T>
    const T& buffer(int index) const {
        static const T zero{};
        const BoundBytes& b = bindings->buffers[index];
        return b.data && b.length >= sizeof(T) ? *reinterpret_cast<const T*>(b.data) : zero;
    }
    template <class T>
    const T* bufferArray(int index, std::size_t& count) const {
        const BoundBytes& b = bindings->buffers[index];
        count = b.data ? b.length / sizeof(T) : 0;
        return reinterpret_cast<const T*>(b.data);
    }

    bool hasTexture(int index) const { return bindings->textures[index] != nullptr; }
    const Texture* texture(int index) const { return bindings->textures[index]; }

    // Clamp-to-edge, linear sampling; an unbound texture reads (0, 0, 0, 0). Coordinates that fall
    // on a texel centre read it directly.
    float4 sample(int index, float2 uv) const {
        const Texture* t = bindings->textures[index];
        if (!t) return {};
        const int w = t->width(), h = t->height();
        const float fx = uv.x * w - 0.5f, fy = uv.y * h - 0.5f;
        const float flx = std::floor(fx), fly = std::floor(fy);
        float ax = fx - flx, ay = fy - fly;
        int x0 = static_cast<int>(flx), y0 = static_cast<int>(fly);
        constexpr float snap = 1.0f / 512.0f;
        if (ax < snap || ax > 1 - snap) {
            if (ax > 0.5f) ++x0;
            ax = 0;
        }
        if (ay < snap || ay > 1 - snap) {
            if (ay > 0.5f) ++y0;
            ay = 0;
        }
        const int cx0 = clampi(x0, w), cy0 = clampi(y0, h);
        if (ax == 0 && ay == 0) return unpackBGRA(t->row(cy0) + cx0 * 4);
        const int cx1 = clampi(x0 + 1, w), cy1 = clampi(y0 + 1, h);
        const std::uint8_t* r0 = t->row(cy0);
        const std::uint8_t* r1 = t->row(cy1);
        const float4 top = mix(unpackBGRA(r0 + cx0 * 4), unpackBGRA(r0 + cx1 * 4), ax);
        const float4 bottom = mix(unpackBGRA(r1 + cx0 * 4), unpackBGRA(r1 + cx1 * 4), ax);
        return mix(top, bottom, ay);
    }

    // One texel by integer coordinates, clamped to the edge.
    float4 read(int index, int tx, int ty) const {
        const Texture* t = bindings->textures[index];
        if (!t) return {};
        return unpackBGRA(t->row(clampi(ty, t->height())) + clampi(tx, t->width()) * 4);
    }

private:
    static int clampi(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }
};

// A row span where every bound texture has the target's size and the texture coordinate hits
// texel centres one to one: kernels may work on the bytes directly.
struct DirectSpan {
    std::uint8_t* destination;                      // first target pixel of the span
    const std::uint8_t* sources[maxBindings] = {};  // same pixel in each bound texture, or null
    int count;                                      // pixels in the span
    int x, y;
    const FragmentBindings* bindings;
};

struct SpanSetup;  // defined by the rasteriser

class VertexFunction {
public:
    virtual ~VertexFunction() = default;
    virtual void run(const VertexInputs& in, unsigned vertexId, VertexOut& out) const = 0;
    virtual int varyingCount() const = 0;
};

class FragmentFunction {
public:
    virtual ~FragmentFunction() = default;
    virtual void shadeSpan(const SpanSetup& span, bool blend) const = 0;
    virtual bool hasDirectPath() const = 0;
    // Whether the direct path serves a draw with these bindings (some kernels take it for one use only).
    virtual bool directPathServes(const FragmentBindings& bindings) const = 0;
    virtual void directSpan(const DirectSpan& span) const = 0;
    // Whether every pixel of a span is written without the target's colour being read (a draw
    // without blending then needs no clear under it).
    virtual bool overwritesSpans() const = 0;
};

// A vertex function from a plain function pointer.
template <int Varyings>
class VertexFunctionOf final : public VertexFunction {
public:
    using Body = void (*)(const VertexInputs&, unsigned, VertexOut&);
    explicit VertexFunctionOf(Body body) : body_(body) {}
    void run(const VertexInputs& in, unsigned id, VertexOut& out) const override { body_(in, id, out); }
    int varyingCount() const override { return Varyings; }

private:
    Body body_;
};

// Anything with `static float4 shade(const FragmentContext&)`, and optionally
// `static void direct(const DirectSpan&)` for the one-to-one fast path.
template <class Kernel>
concept HasDirectPath = requires(const DirectSpan& s) { Kernel::direct(s); };

// A kernel whose direct path serves only some of its draws also has
// `static bool directServes(const FragmentBindings&)`, asked once per draw.
template <class Kernel>
concept ChoosesDirectPath = requires(const FragmentBindings& b) {
    { Kernel::directServes(b) } -> std::same_as<bool>;
};

// A kernel that writes every pixel of its spans, on both paths, without reading the target,
// says so with `static constexpr bool overwrites = true`.
template <class Kernel>
concept OverwritesTarget = requires { requires Kernel::overwrites; };

}  // namespace pellix::gpu
