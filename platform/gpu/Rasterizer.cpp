/*
 * Turns vertices into shaded pixel rows on the CPU. A draw runs the vertex function, maps clip
 * space to pixels, and has setup turn triangles into integer edges for coverage and float planes
 * for varyings. Rows are then shared among threads: span solves the edges for the covered columns,
 * and the fragment function fills them by its direct or general path. Within a row, triangles keep
 * their submission order, so blending does not depend on how rows are split. A clear can be folded
 * into the draw and is then done row by row, just ahead of the shading.
 */
#include "platform/gpu/Rasterizer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/Parallel.hpp"

namespace pellix::gpu {
namespace {

// Grid steps per pixel. Column 3 starts at 768 and has its centre at 768 + 128 = 896.
constexpr std::int64_t subpixel = 256;

// Rounds down where plain division rounds towards zero: -1 by 256 gives -1, not 0. Coordinates
// left of or above the target depend on this.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

struct Edge {
    std::int64_t x0, y0, dx, dy;
    bool inclusive;  // owns pixels exactly on it (top-left rule)
};

struct Triangle {
    Edge edges[3];
    int rowBegin, rowEnd;
    int columnBegin, columnEnd;  // bounding columns, inside the drawn area
    int varyingCount;
    bool perspective;
    bool direct;
    // Planes of the varyings, or of varying times 1/w when perspective is set; the first
    // varyingCount entries are filled.
    float a[maxVaryings], b[maxVaryings], c[maxVaryings];
    float wA = 0, wB = 0, wC = 0;
};

struct ScreenVertex {
    double x, y, invW;
    // Points into the vertex outputs, which must stay in place until setup has run.
    const float* varyings;
};

// value = a·x + b·y + c through three points.
void plane(const ScreenVertex* v, const double f[3], double& a, double& b, double& c) {
    // Solves for the slopes by Cramer's rule on differences from the first vertex. Points (0,0),
    // (4,0), (0,2) with values 1, 5, 3 give det = 8, a = 8 / 8 = 1, b = 8 / 8 = 1 and c = 1.
    const double x1 = v[1].x - v[0].x, y1 = v[1].y - v[0].y;
    const double x2 = v[2].x - v[0].x, y2 = v[2].y - v[0].y;
    const double det = x1 * y2 - x2 * y1;
    const double f1 = f[1] - f[0], f2 = f[2] - f[0];
    a = (f1 * y2 - f2 * y1) / det;
    b = (f2 * x1 - f1 * x2) / det;
    c = f[0] - a * v[0].x - b * v[0].y;
}

// `drawn` is the part of the target drawn: rows and columns outside it are never touched.
bool setup(ScreenVertex v[3], int varyingCount, int width, int height, const Region& drawn, const Rasterizer::Draw& draw,
           Triangle& t) {
    std::int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        // Tested before rounding, since llround has no defined result for NaN or infinity.
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) return false;
        // Keep far-off vertices representable; anything beyond is clipped anyway.
        X[i] = std::llround(std::clamp(v[i].x, -65536.0, 65536.0) * subpixel);
        Y[i] = std::llround(std::clamp(v[i].y, -65536.0, 65536.0) * subpixel);
    }
    // Twice the signed area, positive when the vertices run clockwise on screen, where y grows
    // downwards. Coordinates are at most 2^24 in size after the clamp, so the products fit easily
    // in 64 bits.
    std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0) return false;
    // Both windings are drawn. Reordering puts the inside on the non-negative side of the three
    // edges, as span expects; v is swapped too so that its order matches X and Y. This changes the
    // caller's array.
    if (area < 0) {
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        std::swap(v[1], v[2]);
    }
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        Edge& e = t.edges[i];
        e.x0 = X[i];
        e.y0 = Y[i];
        e.dx = X[j] - X[i];
        e.dy = Y[j] - Y[i];
        // With this winding, left edges run upwards and top edges run to the right. Neighbours on
        // opposite sides of a shared edge walk it in opposite directions, so just one of them owns
        // the pixels on it.
        e.inclusive = e.dy < 0 || (e.dy == 0 && e.dx > 0);
    }
    const std::int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    const int drawnRight = drawn.x + drawn.width, drawnBottom = drawn.y + drawn.height;
    // The first row may be one too early, which span then rejects. For Y from 300 to 1000 this
    // gives rows 0 to 3: row 0 has its centre at 128, above the triangle, while row 3 at 896 is
    // inside.
    t.rowBegin = static_cast<int>(std::max<std::int64_t>(drawn.y, floorDiv(minY - subpixel / 2, subpixel)));
    t.rowEnd = static_cast<int>(std::min<std::int64_t>(drawnBottom, floorDiv(maxY - subpixel / 2, subpixel) + 1));
    if (t.rowBegin >= t.rowEnd) return false;
    const std::int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    // Loose bounds that the edges narrow later in span; the clamp keeps them inside the drawn area
    // and within int range.
    t.columnBegin = static_cast<int>(std::clamp<std::int64_t>(floorDiv(minX, subpixel), drawn.x, drawnRight));
    t.columnEnd = static_cast<int>(std::clamp<std::int64_t>(floorDiv(maxX, subpixel) + 1, drawn.x, drawnRight));
    if (t.columnBegin >= t.columnEnd) return false;

    t.varyingCount = varyingCount;
    // When the three 1/w agree to about one part in ten million, varyings are linear on screen and
    // the per-pixel division can be skipped.
    t.perspective = !(std::abs(v[0].invW - v[1].invW) <= 1e-7 * std::abs(v[0].invW) &&
                      std::abs(v[0].invW - v[2].invW) <= 1e-7 * std::abs(v[0].invW));
    // Kept in double for the one-to-one test below, which looks for differences of a thousandth of
    // a texel.
    double pa[maxVaryings], pb[maxVaryings], pc[maxVaryings];
    for (int k = 0; k < varyingCount; ++k) {
        double f[3];
        // Under perspective a varying is not linear on screen, but varying times 1/w is. The span
        // loop divides by the interpolated 1/w to get the varying back.
        for (int i = 0; i < 3; ++i) f[i] = v[i].varyings[k] * (t.perspective ? v[i].invW : 1.0);
        plane(v, f, pa[k], pb[k], pc[k]);
        t.a[k] = static_cast<float>(pa[k]);
        t.b[k] = static_cast<float>(pb[k]);
        t.c[k] = static_cast<float>(pc[k]);
    }
    if (t.perspective) {
        const double f[3] = {v[0].invW, v[1].invW, v[2].invW};
        double a, b, c;
        plane(v, f, a, b, c);
        t.wA = static_cast<float>(a);
        t.wB = static_cast<float>(b);
        t.wC = static_cast<float>(c);
    }

    // The one-to-one path: texture coordinate (varyings 0, 1) hits texel centres of textures
    // the target's size, with nothing to blend.
    t.direct = false;
    if (!t.perspective && !draw.blending && varyingCount >= 2 && draw.fragment->hasDirectPath() &&
        draw.fragment->directPathServes(*draw.fragmentBindings)) {
        // Without the any flag, a draw with no bound texture would pass the size test.
        bool sizes = true, any = false;
        for (const Texture* tex : draw.fragmentBindings->textures) {
            if (!tex) continue;
            any = true;
            sizes = sizes && tex->width() == width && tex->height() == height;
        }
        auto near = [](double value, double expected) { return std::abs(value - expected) < 1e-3; };
        // Texel index that a pixel centre lands on, as a fraction. With size 100 and u = x / 100,
        // pixel 7 has u = 0.075 and lands on 7.5 - 0.5 = 7.
        auto texel = [&](int k, double px, double py, double size) {
            return (pa[k] * (px + 0.5) + pb[k] * (py + 0.5) + pc[k]) * size - 0.5;
        };
        const double W = width, H = height;
        // The coordinates are linear in x and y, so three corners settle the mapping for the whole
        // target. A mirrored picture fails: its pixel 0 lands on W - 1.
        t.direct = any && sizes &&
                   near(texel(0, 0, 0, W), 0) && near(texel(0, W - 1, 0, W), W - 1) &&
                   near(texel(0, 0, H - 1, W), 0) && near(texel(1, 0, 0, H), 0) &&
                   near(texel(1, 0, H - 1, H), H - 1) && near(texel(1, W - 1, 0, H), 0);
    }
    return true;
}

// Columns [x0, x1) of the row inside the triangle (and inside the drawn columns).
bool span(const Triangle& t, int y, int& x0, int& x1) {
    // Both ends are inclusive here, and the edges below can only shrink the range.
    std::int64_t lo = t.columnBegin, hi = t.columnEnd - 1;
    const std::int64_t yc = static_cast<std::int64_t>(y) * subpixel + subpixel / 2;
    for (const Edge& e : t.edges) {
        // Inside when dx·(yc − y0) − dy·(xc − x0) ≥ threshold, xc = 256·x + 128.
        const std::int64_t k = e.dx * (yc - e.y0) - e.dy * (subpixel / 2 - e.x0);
        // The values are integers, so strictly positive is the same as at least 1.
        const std::int64_t threshold = e.inclusive ? 0 : 1;
        const std::int64_t slope = e.dy * subpixel;  // condition: slope·x ≤ k − threshold
        // Take an edge at X = 640, the centre of column 2, with dy = ±256. Running upwards it is
        // inclusive, k = -131072 and slope = -65536, so lo = 2. Running downwards in the
        // neighbour, k = 131072 with threshold 1, so hi = floor(131071 / 65536) = 1. Column 2 is
        // drawn once.
        if (slope > 0) hi = std::min(hi, floorDiv(k - threshold, slope));
        else if (slope < 0) lo = std::max(lo, -floorDiv(k - threshold, -slope));
        else if (k < threshold) return false;
        if (lo > hi) return false;
    }
    x0 = static_cast<int>(lo);
    x1 = static_cast<int>(hi) + 1;
    return true;
}

// Fills a row with one packed pixel.
void fillRow(std::uint8_t* row, int width, std::uint32_t value) {
    if (value == 0) {
        std::memset(row, 0, static_cast<std::size_t>(width) * 4);
        return;
    }
    auto* pixels = reinterpret_cast<std::uint32_t*>(row);
    std::fill(pixels, pixels + width, value);
}

// Draws with at most this many triangles clear only around their spans.
constexpr std::size_t maxCoveringSpans = 8;

// Fills the columns [begin, end) of the row that none of the triangles' spans covers.
void clearUncovered(const std::vector<Triangle>& triangles, int y, std::uint8_t* row, int begin, int end,
                    std::uint32_t value) {
    std::pair<int, int> spans[maxCoveringSpans];
    std::size_t count = 0;
    // The caller passes at most maxCoveringSpans triangles, each with at most one span in a row; the
    // loop also stops at a full array so that the compiler sees the bound.
    for (std::size_t k = 0; k < triangles.size() && count < maxCoveringSpans; ++k) {
        const Triangle& t = triangles[k];
        int x0, x1;
        if (y < t.rowBegin || y >= t.rowEnd || !span(t, y, x0, x1)) continue;
        spans[count++] = {x0, x1};
    }
    // Spans arrive in draw order, but the gap search needs them from left to right. For columns 0
    // to 100 with spans [10, 40) and [30, 60), it clears [0, 10) and [60, 100); the overlap is
    // handled by the maximum.
    std::sort(spans, spans + count);
    int covered = begin;  // columns [begin, covered) are written or cleared
    for (std::size_t i = 0; i < count; ++i) {
        if (spans[i].first > covered) fillRow(row + covered * 4, spans[i].first - covered, value);
        covered = std::max(covered, spans[i].second);
    }
    if (covered < end) fillRow(row + covered * 4, end - covered, value);
}

std::uint32_t packed(float4 colour) {
    std::uint8_t pixel[4];
    packBGRA(colour, pixel);
    std::uint32_t value;
    // Copying the bytes keeps their order in memory, so storing the value whole writes the same B,
    // G, R, A sequence on any byte order.
    std::memcpy(&value, pixel, 4);
    return value;
}

// Rows per band so that a band is worth handing to another core: waking one costs about as
// much as copying tens of thousands of pixels, or shading a few thousand.
int rowsPerBand(int bandWidth, bool direct) {
    // At a width of 1024, a band is 65536 / 1024 = 64 rows for direct work and 4096 / 1024 = 4
    // rows for shading.
    const int pixels = direct ? 1 << 16 : 1 << 12;
    return std::max(1, pixels / std::max(1, bandWidth));
}

}  // namespace

void Rasterizer::draw(const Draw& d) {
    Texture& target = *d.target;
    const int width = target.width(), height = target.height();
    const Region area = d.area ? d.area->clippedTo(width, height) : Region{0, 0, width, height};
    if (area.isEmpty()) return;
    const int varyingCount = d.vertex->varyingCount();
    // Too few vertices count as none, which also keeps vertexCount - 2 from wrapping round. The
    // draw still goes on, because a requested clear must happen.
    const unsigned vertexCount = d.vertexCount < 3 ? 0 : d.vertexCount;

    // Sized once and not grown afterwards, as the screen vertices keep pointers to the varyings in
    // it.
    std::vector<VertexOut> outs(vertexCount);
    std::vector<ScreenVertex> screen(vertexCount);
    for (unsigned i = 0; i < vertexCount; ++i) {
        d.vertex->run(*d.vertexInputs, d.vertexStart + i, outs[i]);
        const float4 p = outs[i].position;
        const double invW = p.w != 0 ? 1.0 / p.w : 0.0;
        // Maps -1..1 to the target's size, with y flipped because row 0 is at the top. On a 200 ×
        // 100 target, x = y = 0.5 with w = 1 lands at (150, 25).
        screen[i] = {(p.x * invW + 1.0) * 0.5 * width, (1.0 - p.y * invW) * 0.5 * height, invW, outs[i].varyings};
    }

    std::vector<Triangle> triangles;
    // Seven vertices make five strip triangles, or two separate ones with the last vertex ignored.
    const unsigned count = vertexCount == 0 ? 0
                           : d.primitive == PrimitiveType::triangleStrip ? vertexCount - 2
                                                                        : vertexCount / 3;
    triangles.reserve(count);
    int rowBegin = height, rowEnd = 0, columnBegin = width, columnEnd = 0;  // what the triangles cover
    bool allDirect = true;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned first = d.primitive == PrimitiveType::triangleStrip ? i : 3 * i;
        // A copy, since setup may swap vertices that later strip triangles share.
        ScreenVertex v[3] = {screen[first], screen[first + 1], screen[first + 2]};
        Triangle t;
        if (!setup(v, varyingCount, width, height, area, d, t)) continue;
        rowBegin = std::min(rowBegin, t.rowBegin);
        rowEnd = std::max(rowEnd, t.rowEnd);
        columnBegin = std::min(columnBegin, t.columnBegin);
        columnEnd = std::max(columnEnd, t.columnEnd);
        allDirect = allDirect && t.direct;
        triangles.push_back(t);
    }
    // The clear must reach the whole area, including rows and columns that no triangle touches.
    if (d.clearFirst) {
        rowBegin = area.y;
        rowEnd = area.y + area.height;
        columnBegin = area.x;
        columnEnd = area.x + area.width;
    }
    if (rowBegin >= rowEnd) return;
    const std::uint32_t clearValue = d.clearFirst ? packed(*d.clearFirst) : 0;

    const FragmentBindings& bindings = *d.fragmentBindings;
    const int grain = rowsPerBand(columnEnd - columnBegin, allDirect && !triangles.empty());
    // Pixels the draw writes outright need no clear first: only the rest of the row is cleared.
    const bool clearsUncoveredOnly = d.clearFirst && !d.blending && d.fragment->overwritesSpans() &&
                                     triangles.size() <= maxCoveringSpans;
    // A row is cleared and drawn within one call, so workers write to separate rows and need no
    // lock on the target.
    core::parallelFor(rowBegin, rowEnd, grain, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            if (clearsUncoveredOnly) clearUncovered(triangles, y, target.row(y), columnBegin, columnEnd, clearValue);
            else if (d.clearFirst) fillRow(target.row(y) + columnBegin * 4, columnEnd - columnBegin, clearValue);
            for (const Triangle& t : triangles) {
                int x0, x1;
                if (y < t.rowBegin || y >= t.rowEnd || !span(t, y, x0, x1)) continue;
                if (t.direct) {
                    DirectSpan s{target.row(y) + x0 * 4, {}, x1 - x0, x0, y, &bindings};
                    // The target's offset fits the sources too, because setup grants the direct
                    // path only to textures of the target's size.
                    for (int k = 0; k < maxBindings; ++k)
                        if (bindings.textures[k]) s.sources[k] = bindings.textures[k]->row(y) + x0 * 4;
                    d.fragment->directSpan(s);
                } else {
                    // The planes are passed as pointers into the triangle, which outlives the
                    // call. Blending matters only on this path, as setup refuses the direct one to
                    // blended draws.
                    const SpanSetup s{y, x0, x1, t.varyingCount, t.perspective, t.a, t.b, t.c,
                                      t.wA, t.wB, t.wC, &target, &bindings};
                    d.fragment->shadeSpan(s, d.blending);
                }
            }
        }
    });
}

void Rasterizer::clear(Texture& target, float4 colour, std::optional<Region> area) {
    const Region part = area ? area->clippedTo(target.width(), target.height())
                             : Region{0, 0, target.width(), target.height()};
    if (part.isEmpty()) return;
    const std::uint32_t value = packed(colour);
    // Filling costs about as much as copying, so the larger direct band size is used.
    core::parallelFor(part.y, part.y + part.height, rowsPerBand(part.width, true), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) fillRow(target.row(y) + part.x * 4, part.width, value);
    });
}

}  // namespace pellix::gpu
