#include "face/MaskEditingKernels.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/core/Bundle.hpp"
#include "platform/core/Parallel.hpp"
#include "platform/image/Image.hpp"

namespace pellix {
namespace {

constexpr int rowGrain = 16;

// The coverage (alpha) of a brush picture, one byte a pixel.
struct BrushPlane {
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;
    const std::uint8_t* row(int y) const { return alpha.data() + static_cast<std::size_t>(y) * width; }
};

// The two brush pictures, loaded once; null for a picture missing from the bundle.
const BrushPlane* brushPlane(bool smooth) {
    static const auto load = [](const char* name) -> std::unique_ptr<BrushPlane> {
        const auto path = core::Bundle::path(std::string(name) + ".png");
        if (!path) return nullptr;
        const auto image = img::Image::load(*path);
        if (!image) return nullptr;
        const img::Bitmap upright = (*image)->uprightBitmap();
        if (upright.empty()) return nullptr;
        auto plane = std::make_unique<BrushPlane>();
        plane->width = upright.width();
        plane->height = upright.height();
        plane->alpha.resize(static_cast<std::size_t>(plane->width) * plane->height);
        for (int y = 0; y < plane->height; ++y)
            for (int x = 0; x < plane->width; ++x)
                plane->alpha[static_cast<std::size_t>(y) * plane->width + x] = upright.row(y)[4 * x + 3];
        return plane;
    };
    static const std::unique_ptr<BrushPlane> soft = load("brush_smooth");
    static const std::unique_ptr<BrushPlane> hard = load("brush");
    return smooth ? soft.get() : hard.get();
}

// A coordinate of a picture split into the texel before it and the weight (0…256) of the one
// after, clamped to the picture's edge.
struct TexelTap {
    int first, second, weight;
};

TexelTap tapAt(double position, int size) {
    const double f = std::floor(position);
    int weight = static_cast<int>(std::lround((position - f) * 256));
    int first = static_cast<int>(f);
    if (weight == 256) {
        ++first;
        weight = 0;
    }
    return {std::clamp(first, 0, size - 1), std::clamp(first + 1, 0, size - 1), weight};
}

// What one dab leaves of each pixel's distance to the stroke's target, 0…65535 (65535: untouched),
// over the pixels whose centres lie inside the dab's rectangle. All dabs of a segment have one
// size, so one footprint serves them all, each laid on whole pixels (within half a mask pixel).
struct Footprint {
    int width = 0, height = 0;
    std::vector<std::uint16_t> keep;
    const std::uint16_t* row(int y) const { return keep.data() + static_cast<std::size_t>(y) * width; }
};

// The footprint of a dab whose rectangle starts `left`, `top` pixels (fractions) before the
// footprint's first pixel.
Footprint footprintOf(const BrushPlane& brush, double dabWidth, double dabHeight, double left, double top) {
    Footprint f;
    f.width = static_cast<int>(std::ceil(left + dabWidth - 0.5) - std::ceil(left - 0.5));
    f.height = static_cast<int>(std::ceil(top + dabHeight - 0.5) - std::ceil(top - 0.5));
    f.keep.resize(static_cast<std::size_t>(f.width) * f.height);
    const double firstX = std::ceil(left - 0.5), firstY = std::ceil(top - 0.5);
    std::vector<TexelTap> columns(static_cast<std::size_t>(f.width));
    for (int x = 0; x < f.width; ++x)
        columns[x] = tapAt((firstX + x + 0.5 - left) * brush.width / dabWidth - 0.5, brush.width);
    for (int y = 0; y < f.height; ++y) {
        const TexelTap v = tapAt((firstY + y + 0.5 - top) * brush.height / dabHeight - 0.5, brush.height);
        const std::uint8_t* upper = brush.row(v.first);
        const std::uint8_t* lower = brush.row(v.second);
        std::uint16_t* out = f.keep.data() + static_cast<std::size_t>(y) * f.width;
        for (int x = 0; x < f.width; ++x) {
            const TexelTap& u = columns[x];
            const int above = upper[u.first] * (256 - u.weight) + upper[u.second] * u.weight;
            const int below = lower[u.first] * (256 - u.weight) + lower[u.second] * u.weight;
            const int coverage = (above * (256 - v.weight) + below * v.weight + 32768) >> 16;
            out[x] = static_cast<std::uint16_t>(65535 - coverage * 257);
        }
    }
    return f;
}

// Dabs no larger than this many mask sides are stamped; larger ones cover everything many times over.
constexpr double largestDab = 4;

void stampRows(gpu::Texture& mask, const Footprint& footprint, const std::vector<core::Point2D>& origins,
               PixelRegion region, bool paint, int y0, int y1) {
    // Per pixel of a row, the product of what every dab leaves.
    std::vector<std::uint32_t> remaining(static_cast<std::size_t>(region.x1 - region.x0));
    for (int y = y0; y < y1; ++y) {
        std::fill(remaining.begin(), remaining.end(), 65535u);
        bool touched = false;
        for (const core::Point2D& origin : origins) {
            const int fy = y - static_cast<int>(origin.y);
            if (fy < 0 || fy >= footprint.height) continue;
            const int ox = static_cast<int>(origin.x);
            const int from = std::max(region.x0, ox), to = std::min(region.x1, ox + footprint.width);
            if (from >= to) continue;
            const std::uint16_t* keep = footprint.row(fy) + (from - ox);
            std::uint32_t* r = remaining.data() + (from - region.x0);
            for (int i = 0, n = to - from; i < n; ++i) r[i] = (r[i] * keep[i] + 65535u) >> 16;
            touched = true;
        }
        if (!touched) continue;
        std::uint8_t* p = mask.row(y) + 4 * region.x0;
        for (const std::uint32_t r : remaining) {
            if (r != 65535u) {
                // Each byte keeps r of its distance to the target: opaque white when painting, opaque
                // black when erasing.
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>(paint ? 255 - (((255u - p[c]) * r + 32768u) >> 16)
                                                           : ((p[c] * r + 32768u) >> 16));
                p[3] = static_cast<std::uint8_t>(255 - (((255u - p[3]) * r + 32768u) >> 16));
            }
            p += 4;
        }
    }
}

// Where a pixel of a picture `size` long samples a mask `maskSize` long: its two mask texels and
// the weight of the second (0…256), clamped to the mask's edge.
TexelTap maskTap(int pixel, int size, int maskSize) {
    return tapAt((pixel + 0.5) * maskSize / size - 0.5, maskSize);
}

}  // namespace

PixelRegion PixelRegion::covering(const core::Rect2D& rect, int width, int height) {
    if (!std::isfinite(rect.minX()) || !std::isfinite(rect.minY()) || !std::isfinite(rect.maxX()) ||
        !std::isfinite(rect.maxY()))
        return {};
    const auto clampTo = [](double v, int limit) { return static_cast<int>(std::clamp(v, 0.0, double(limit))); };
    return {clampTo(std::floor(rect.minX()), width), clampTo(std::floor(rect.minY()), height),
            clampTo(std::ceil(rect.maxX()), width), clampTo(std::ceil(rect.maxY()), height)};
}

PixelRegion PixelRegion::united(const PixelRegion& other) const {
    if (isEmpty()) return other;
    if (other.isEmpty()) return *this;
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
}

PixelRegion PixelRegion::clipped(int width, int height) const {
    return {std::clamp(x0, 0, width), std::clamp(y0, 0, height), std::clamp(x1, 0, width), std::clamp(y1, 0, height)};
}

void encodeMaskDabs(gpu::CommandBuffer& buffer, const gpu::TexturePtr& mask, bool smoothBrush, bool paint,
                    MaskDabs dabs) {
    const BrushPlane* brush = brushPlane(smoothBrush);
    if (!mask || !brush) return;
    const int width = mask->width(), height = mask->height();
    const double dabWidth = dabs.width * width, dabHeight = dabs.height * height;
    if (!(dabWidth > 0 && dabHeight > 0 && dabWidth <= largestDab * width && dabHeight <= largestDab * height)) return;
    std::vector<core::Point2D> centres;
    for (const core::Point2D& c : dabs.centres)
        if (std::isfinite(c.x * width) && std::isfinite(c.y * height)) centres.push_back({c.x * width, c.y * height});
    if (centres.empty()) return;

    // The first dab's footprint, laid again at each dab's centre rounded to whole pixels; dabs that
    // miss the mask are left out.
    const core::Point2D first = centres.front();
    const double left = first.x - dabWidth / 2, top = first.y - dabHeight / 2;
    const core::Point2D start{std::ceil(left - 0.5), std::ceil(top - 0.5)};
    auto footprint = std::make_shared<Footprint>(footprintOf(*brush, dabWidth, dabHeight, left, top));
    std::vector<core::Point2D> origins;
    PixelRegion region;
    for (const core::Point2D& c : centres) {
        const core::Point2D origin{start.x + std::round(c.x - first.x), start.y + std::round(c.y - first.y)};
        const PixelRegion covered = PixelRegion::covering({origin, {double(footprint->width), double(footprint->height)}},
                                                          width, height);
        if (covered.isEmpty()) continue;
        origins.push_back(origin);
        region = region.united(covered);
    }
    if (origins.empty()) return;
    buffer.encodeKernel([mask, footprint, paint, region, origins = std::move(origins)] {
        core::parallelFor(region.y0, region.y1, rowGrain, [&](int y0, int y1) {
            stampRows(*mask, *footprint, origins, region, paint, y0, y1);
        });
    });
}

void encodeMaskOverlay(gpu::CommandBuffer& buffer, const gpu::TexturePtr& picture, const gpu::TexturePtr& mask,
                       const gpu::TexturePtr& target, std::array<float, 4> colour, PixelRegion region) {
    if (!picture || !mask || !target) return;
    const int width = picture->width(), height = picture->height();
    region = region.clipped(std::min(width, target->width()), std::min(height, target->height()));
    if (region.isEmpty()) return;
    // Strength 0…256 for each mask value; the tint's colour bytes in the pixel's order (BGRA).
    std::array<int, 256> strength;
    const double tintStrength = std::clamp(double(colour[3]), 0.0, 1.0);
    for (int m = 0; m < 256; ++m) strength[m] = static_cast<int>(std::lround(m / 255.0 * tintStrength * 256));
    const auto byte = [](float c) { return static_cast<int>(std::lround(std::clamp(double(c), 0.0, 1.0) * 255)); };
    const std::array<int, 3> tint{byte(colour[2]), byte(colour[1]), byte(colour[0])};
    // The mask columns each pixel column reads, counted from the first one the region reads.
    std::vector<TexelTap> columns(static_cast<std::size_t>(region.x1 - region.x0));
    for (int x = region.x0; x < region.x1; ++x) columns[x - region.x0] = maskTap(x, width, mask->width());
    const int firstColumn = columns.front().first, lastColumn = columns.back().second;
    for (TexelTap& u : columns) {
        u.first -= firstColumn;
        u.second -= firstColumn;
    }

    buffer.encodeKernel([=, columns = std::move(columns)] {
        core::parallelFor(region.y0, region.y1, rowGrain, [&](int y0, int y1) {
            std::vector<int> maskRow(static_cast<std::size_t>(lastColumn - firstColumn + 1));
            for (int y = y0; y < y1; ++y) {
                // The mask blended between its two rows at this height; masks are grey, so their
                // red byte stands for all three.
                const TexelTap v = maskTap(y, height, mask->height());
                const std::uint8_t* upper = mask->row(v.first) + 4 * firstColumn + 2;
                const std::uint8_t* lower = mask->row(v.second) + 4 * firstColumn + 2;
                for (std::size_t i = 0; i < maskRow.size(); ++i)
                    maskRow[i] = upper[4 * i] * (256 - v.weight) + lower[4 * i] * v.weight;
                const std::uint8_t* in = picture->row(y) + 4 * region.x0;
                std::uint8_t* out = target->row(y) + 4 * region.x0;
                for (const TexelTap& u : columns) {
                    const int m = (maskRow[u.first] * (256 - u.weight) + maskRow[u.second] * u.weight + 32768) >> 16;
                    const int s = strength[m];
                    std::memcpy(out, in, 4);
                    if (s != 0) {
                        const int alpha = in[3];
                        for (int c = 0; c < 3; ++c) {
                            const int tinted = alpha == 255 ? tint[c] : (tint[c] * alpha + 127) / 255;
                            out[c] = static_cast<std::uint8_t>(in[c] + (((tinted - in[c]) * s + 128) >> 8));
                        }
                    }
                    in += 4;
                    out += 4;
                }
            }
        });
    });
}

void encodeRegionCopy(gpu::CommandBuffer& buffer, const gpu::TexturePtr& source, const gpu::TexturePtr& target,
                      PixelRegion region) {
    if (!source || !target) return;
    region = region.clipped(std::min(source->width(), target->width()), std::min(source->height(), target->height()));
    if (region.isEmpty()) return;
    buffer.encodeKernel([=] {
        const std::size_t bytes = static_cast<std::size_t>(region.x1 - region.x0) * 4;
        core::parallelFor(region.y0, region.y1, rowGrain * 4, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::memcpy(target->row(y) + 4 * region.x0, source->row(y) + 4 * region.x0, bytes);
        });
    });
}

}  // namespace pellix
