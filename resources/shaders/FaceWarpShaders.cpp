// The face-tuning kernels (eyes, nose, lips, face shape) and the reshape brush's kernel.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "resources/shaders/FaceTuningWarps.hpp"
#include "resources/shaders/Registration.hpp"
#include "resources/shaders/ReshapeWarp.hpp"
#include "resources/shaders/Warp.hpp"

namespace pellix::shaders {
namespace {
using namespace gpu;

// The standard quad alone: the texture coordinate follows from the position, the picture upright.
void glimoraVertex(const VertexInputs& in, unsigned id, VertexOut& out) {
    const float2 p = id < in.count<float2>(0) ? in.buffer<float2>(0)[id] : float2{};
    out.position = {p.x, p.y, 0, 1};
    out.varyings[0] = (p.x + 1) * 0.5f;
    out.varyings[1] = (1 - p.y) * 0.5f;
}

// ---- Face tuning -------------------------------------------------------------------------------

// The pass's landmark buffer (130 floats) as pixels, when it holds a face.
std::optional<FacePoints> boundFace(const FragmentBindings& b, int index, int width, int height) {
    const BoundBytes& bytes = b.buffers[index];
    if (!bytes.data || bytes.length < sizeof(float) * 2 * kFacePointCount) return std::nullopt;
    float normalised[2 * kFacePointCount];
    std::memcpy(normalised, bytes.data, sizeof normalised);
    return facePointsInPixels(normalised, width, height);
}

// Lengths the pass measured between landmark points: none (zero) until it was given a face.
bool measured(const FragmentBindings& b, std::initializer_list<int> lengths) {
    for (int i : lengths)
        if (!(bufferValue<float>(b, i) > 0)) return false;
    return true;
}

// Buffers: size, width, height, distance, landmarks.
RegionWarp buildEyes(const FragmentBindings& b, int width, int height) {
    const auto face = boundFace(b, 4, width, height);
    if (!face) return {};
    const EyesTuning t{bufferValue<float>(b, 0), bufferValue<float>(b, 1), bufferValue<float>(b, 2),
                       bufferValue<float>(b, 3)};
    return eyesWarp(*face, sanitised(t), width, height);
}

// Buffers: size, width, lift, tip, nose length, landmarks.
RegionWarp buildNose(const FragmentBindings& b, int width, int height) {
    const auto face = measured(b, {4}) ? boundFace(b, 5, width, height) : std::nullopt;
    if (!face) return {};
    const NoseTuning t{bufferValue<float>(b, 0), bufferValue<float>(b, 1), bufferValue<float>(b, 2),
                       bufferValue<float>(b, 3)};
    return noseWarp(*face, sanitised(t), width, height);
}

// Buffers: size, width, height, left and right mouth lengths, landmarks.
RegionWarp buildLips(const FragmentBindings& b, int width, int height) {
    const auto face = measured(b, {3, 4}) ? boundFace(b, 5, width, height) : std::nullopt;
    if (!face) return {};
    const LipTuning t{bufferValue<float>(b, 0), bufferValue<float>(b, 1), bufferValue<float>(b, 2)};
    return lipWarp(*face, sanitised(t), width, height);
}

// Buffers: width, smile, jaw, left and right mouth lengths, landmarks.
RegionWarp buildFaceShape(const FragmentBindings& b, int width, int height) {
    const auto face = measured(b, {3, 4}) ? boundFace(b, 5, width, height) : std::nullopt;
    if (!face) return {};
    FaceShapeTuning t;
    t.width = bufferValue<float>(b, 0);
    t.smile = bufferValue<float>(b, 1);
    t.jaw = bufferValue<float>(b, 2);
    return faceShapeWarp(*face, sanitised(t), width, height);
}

// Texture 0 warped by the regions the buffers describe; the rest of each row is copied.
template <auto Build, int BufferCount>
struct RegionWarpFragment {
    static const RegionWarp& warpOf(const FragmentBindings& b, const Texture& source) {
        return setupFor<Build, BufferCount>(b, source.width(), source.height());
    }

    static float4 shade(const FragmentContext& c) {
        const Texture* source = c.texture(0);
        if (!source) return {};
        const float px = c.uv().x * static_cast<float>(source->width());
        const float py = c.uv().y * static_cast<float>(source->height());
        const float2 d = warpOf(*c.bindings, *source).displacement(px, py);
        return sampleColour(*source, px + d.x, py + d.y);
    }

    static bool directServes(const FragmentBindings& b) { return b.textures[0] != nullptr; }

    static void direct(const DirectSpan& s) {
        const Texture& source = *s.bindings->textures[0];
        const RegionWarp& warp = warpOf(*s.bindings, source);
        const int end = s.x + s.count;
        const WarpRegion* active[RegionWarp::kMaxRegions];
        int n = 0, lo = end, hi = s.x;
        for (int i = 0; i < warp.size(); ++i) {
            const WarpRegion& r = warp[i];
            if (s.y < r.y0 || s.y >= r.y1 || r.x1 <= s.x || r.x0 >= end) continue;
            active[n++] = &r;
            lo = std::min(lo, std::max(r.x0, s.x));
            hi = std::max(hi, std::min(r.x1, end));
        }
        if (n == 0) {
            copyPixels(s, s.x, end);
            return;
        }
        // Each region adds its displacement over the pixels inside its ellipse on this row only.
        thread_local std::vector<float2> row;
        row.assign(static_cast<std::size_t>(hi - lo), float2{});
        const float py = static_cast<float>(s.y) + 0.5f;
        for (int i = 0; i < n; ++i) {
            int first, last;
            if (!active[i]->rowSpan(py, first, last)) continue;
            first = std::max(first, lo);
            last = std::min(last, hi - 1);
            for (int x = first; x <= last; ++x)
                RegionWarp::accumulate(*active[i], static_cast<float>(x) + 0.5f, py, row[x - lo]);
        }
        copyPixels(s, s.x, lo);
        for (int x = lo; x < hi; ++x) warpPixel(s, source, x, row[x - lo].x, row[x - lo].y);
        copyPixels(s, hi, end);
    }
};

// ---- Reshape -------------------------------------------------------------------------------------

// Buffers: area, sigma, point count (64-bit), 150 floats of points, refine flag (one byte).
ReshapeField buildReshape(const FragmentBindings& b, int width, int height) {
    const BoundBytes& points = b.buffers[3];
    const std::size_t pairs = points.data ? std::min<std::size_t>(points.length / (2 * sizeof(float)),
                                                                   ReshapeField::kMaxPoints)
                                          : 0;
    float copied[2 * ReshapeField::kMaxPoints] = {};
    if (pairs) std::memcpy(copied, points.data, pairs * 2 * sizeof(float));
    return ReshapeField(bufferValue<float>(b, 0), bufferValue<float>(b, 1), bufferValue<std::int64_t>(b, 2), copied,
                        pairs, bufferValue<std::uint8_t>(b, 4) != 0, width, height);
}

// One row of the field's nodes, kept per thread: the rows of pixels between two node rows all
// read the same two.
struct NodeRow {
    std::uint64_t generation = 0;
    int index = -1;
    std::vector<float2> values;
    int first = 0, last = -1;  // nodes that move, none when first > last
};

const NodeRow& nodeRow(const ReshapeField& f, int index) {
    thread_local std::array<NodeRow, 2> rows;
    thread_local int older = 0;
    for (const NodeRow& row : rows)
        if (row.generation == f.generation && row.index == index) return row;
    NodeRow& row = rows[older];
    older ^= 1;
    const int g = f.gridStep;
    const int columns = (f.x1 - f.x0 - 1) / g + 2;
    row.generation = f.generation;
    row.index = index;
    row.values.resize(static_cast<std::size_t>(columns));
    row.first = columns;
    row.last = -1;
    const float y = static_cast<float>(f.y0 + index * g) + 0.5f;
    for (int i = 0; i < columns; i += ReshapeField::kLanes) {
        float xs[ReshapeField::kLanes], ys[ReshapeField::kLanes];
        for (int k = 0; k < ReshapeField::kLanes; ++k) {
            xs[k] = static_cast<float>(f.x0 + (i + k) * g) + 0.5f;
            ys[k] = y;
        }
        f.displacements(xs, ys);
        for (int k = 0; k < ReshapeField::kLanes && i + k < columns; ++k) {
            row.values[i + k] = {xs[k], ys[k]};
            if (xs[k] != 0 || ys[k] != 0) {
                row.first = std::min(row.first, i + k);
                row.last = i + k;
            }
        }
    }
    return row;
}

struct ReshapeFragment {
    static const ReshapeField& fieldOf(const FragmentBindings& b, const Texture& source) {
        return setupFor<buildReshape, 5>(b, source.width(), source.height());
    }

    // The exact field at the pixel, for draws the direct path does not serve.
    static float4 shade(const FragmentContext& c) {
        const Texture* source = c.texture(0);
        if (!source) return {};
        const float px = c.uv().x * static_cast<float>(source->width());
        const float py = c.uv().y * static_cast<float>(source->height());
        const float2 d = fieldOf(*c.bindings, *source).displacement(px, py);
        return sampleColour(*source, px + d.x, py + d.y);
    }

    static bool directServes(const FragmentBindings& b) { return b.textures[0] != nullptr; }

    // The field between its nodes is interpolated bilinearly; a cell whose four nodes stay put
    // is copied.
    static void direct(const DirectSpan& s) {
        const Texture& source = *s.bindings->textures[0];
        const ReshapeField& f = fieldOf(*s.bindings, source);
        const int end = s.x + s.count;
        if (f.empty() || s.y < f.y0 || s.y >= f.y1 || f.x1 <= s.x || f.x0 >= end) {
            copyPixels(s, s.x, end);
            return;
        }
        const int g = f.gridStep;
        const int j = (s.y - f.y0) / g;
        const float fy = static_cast<float>(s.y - f.y0 - j * g) / static_cast<float>(g);
        const NodeRow& above = nodeRow(f, j);
        const NodeRow& below = nodeRow(f, j + 1);
        const int first = std::min(above.first, below.first), last = std::max(above.last, below.last);
        if (first > last) {
            copyPixels(s, s.x, end);
            return;
        }
        // Cells first − 1 … last touch a moving node; the first pixel of cell first − 1 sits on a still one.
        const int lo = std::clamp(f.x0 + std::max(0, (first - 1) * g + 1), s.x, end);
        const int hi = std::clamp(std::min(f.x1, f.x0 + (last + 1) * g), lo, end);
        copyPixels(s, s.x, lo);
        const float inverseStep = 1.0f / static_cast<float>(g);
        for (int x = lo; x < hi;) {
            const int i = (x - f.x0) / g;
            const int cellEnd = std::min(hi, f.x0 + (i + 1) * g);
            const float2 a0 = above.values[i], a1 = above.values[i + 1];
            const float2 b0 = below.values[i], b1 = below.values[i + 1];
            if (a0.x == 0 && a0.y == 0 && a1.x == 0 && a1.y == 0 && b0.x == 0 && b0.y == 0 && b1.x == 0 && b1.y == 0) {
                copyPixels(s, x, cellEnd);
                x = cellEnd;
                continue;
            }
            const float2 left = a0 + (b0 - a0) * fy, right = a1 + (b1 - a1) * fy;
            const float2 step = (right - left) * inverseStep;
            warpRun(s, source, x, cellEnd - x, left + step * static_cast<float>(x - f.x0 - i * g), step);
            x = cellEnd;
        }
        copyPixels(s, hi, end);
    }
};

}  // namespace

void registerFaceWarpShaders(ShaderLibrary& library) {
    library.addVertex<2>("glimoraBlend_vertex", glimoraVertex);
    library.addFragment<RegionWarpFragment<buildEyes, 5>>("eyeBlend_fragment");
    library.addFragment<RegionWarpFragment<buildNose, 6>>("noseBlend_fragment");
    library.addFragment<RegionWarpFragment<buildLips, 6>>("lipBlend_fragment");
    library.addFragment<RegionWarpFragment<buildFaceShape, 6>>("faceBlend_fragment");
    library.addFragment<ReshapeFragment>("reshape_fragment");
}

}  // namespace pellix::shaders
