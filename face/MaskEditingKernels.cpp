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

// The first pixel whose centre lies at or after the edge, within [0, limit].
int firstCentreFrom(double edge, int limit) {
    return static_cast<int>(std::clamp(std::ceil(edge - 0.5), 0.0, double(limit)));
}

// One dab in mask pixels: the rectangle it covers and the pixels whose centres lie inside it.
struct DabBox {
    double left, top, brushPerPixelX, brushPerPixelY;
    int columnBegin, columnEnd, rowBegin, rowEnd;
};

// A coordinate of the brush picture split into the texel before it and the weight (0…256) of the
// one after, clamped to the picture's edge.
struct Tap {
    int first, second, weight;
};

Tap tapAt(double position, int size) {
    const double f = std::floor(position);
    int weight = static_cast<int>(std::lround((position - f) * 256));
    int first = static_cast<int>(f);
    if (weight == 256) {
        ++first;
        weight = 0;
    }
    return {std::clamp(first, 0, size - 1), std::clamp(first + 1, 0, size - 1), weight};
}

// v moved toward target by coverage/255, rounded to the nearest byte.
inline std::uint8_t toward(std::uint8_t v, int target, int coverage) {
    const int change = (target - v) * coverage;
    return static_cast<std::uint8_t>(v + (change + (change >= 0 ? 127 : -127)) / 255);
}

void stampRows(gpu::Texture& mask, const BrushPlane& brush, const std::vector<DabBox>& dabs, bool paint, int y0,
               int y1) {
    const int white = paint ? 255 : 0;
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* row = mask.row(y);
        // Dab after dab, so that every pixel takes them in the order they were laid.
        for (const DabBox& dab : dabs) {
            if (y < dab.rowBegin || y >= dab.rowEnd) continue;
            const Tap v = tapAt((y + 0.5 - dab.top) * dab.brushPerPixelY - 0.5, brush.height);
            const std::uint8_t* upper = brush.row(v.first);
            const std::uint8_t* lower = brush.row(v.second);
            // Brush column in 16.16 fixed point, stepping one mask pixel at a time.
            const double start = (dab.columnBegin + 0.5 - dab.left) * dab.brushPerPixelX - 0.5;
            std::int64_t u = std::llround(start * 65536.0);
            const std::int64_t step = std::llround(dab.brushPerPixelX * 65536.0);
            const int last = brush.width - 1;
            for (int x = dab.columnBegin; x < dab.columnEnd; ++x, u += step) {
                const int ix = static_cast<int>(u >> 16), wx = static_cast<int>((u >> 8) & 255);
                const int a = std::clamp(ix, 0, last), b = std::clamp(ix + 1, 0, last);
                const int top = upper[a] * (256 - wx) + upper[b] * wx;
                const int bottom = lower[a] * (256 - wx) + lower[b] * wx;
                const int coverage = (top * (256 - v.weight) + bottom * v.weight + 32768) >> 16;
                if (coverage == 0) continue;
                std::uint8_t* p = row + 4 * x;
                p[0] = toward(p[0], white, coverage);
                p[1] = toward(p[1], white, coverage);
                p[2] = toward(p[2], white, coverage);
                p[3] = toward(p[3], 255, coverage);
            }
        }
    }
}

// Where a pixel of a picture `size` long samples a mask `maskSize` long: its two mask texels and
// the weight of the second (0…256), clamped to the mask's edge.
Tap maskTap(int pixel, int size, int maskSize) {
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
    if (!(dabWidth > 0 && dabHeight > 0 && std::isfinite(dabWidth) && std::isfinite(dabHeight))) return;
    std::vector<DabBox> boxes;
    int rowBegin = height, rowEnd = 0;
    for (const core::Point2D& centre : dabs.centres) {
        const double cx = centre.x * width, cy = centre.y * height;
        if (!std::isfinite(cx) || !std::isfinite(cy)) continue;
        const double left = cx - dabWidth / 2, top = cy - dabHeight / 2;
        // Pixels whose centres lie inside the dab's rectangle.
        const PixelRegion inside{firstCentreFrom(left, width), firstCentreFrom(top, height),
                                 firstCentreFrom(left + dabWidth, width), firstCentreFrom(top + dabHeight, height)};
        if (inside.isEmpty()) continue;
        boxes.push_back({left, top, brush->width / dabWidth, brush->height / dabHeight, inside.x0, inside.x1,
                         inside.y0, inside.y1});
        rowBegin = std::min(rowBegin, inside.y0);
        rowEnd = std::max(rowEnd, inside.y1);
    }
    if (boxes.empty()) return;
    buffer.encodeKernel([mask, brush, paint, rowBegin, rowEnd, boxes = std::move(boxes)] {
        core::parallelFor(rowBegin, rowEnd, rowGrain,
                          [&](int y0, int y1) { stampRows(*mask, *brush, boxes, paint, y0, y1); });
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
    std::vector<Tap> columns(static_cast<std::size_t>(region.x1 - region.x0));
    for (int x = region.x0; x < region.x1; ++x) columns[x - region.x0] = maskTap(x, width, mask->width());

    buffer.encodeKernel([=, columns = std::move(columns)] {
        core::parallelFor(region.y0, region.y1, rowGrain, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const Tap v = maskTap(y, height, mask->height());
                const std::uint8_t* upper = mask->row(v.first);
                const std::uint8_t* lower = mask->row(v.second);
                const std::uint8_t* in = picture->row(y) + 4 * region.x0;
                std::uint8_t* out = target->row(y) + 4 * region.x0;
                for (const Tap& u : columns) {
                    // Masks are grey: their red byte stands for all three.
                    const int top = upper[4 * u.first + 2] * (256 - u.weight) + upper[4 * u.second + 2] * u.weight;
                    const int bottom = lower[4 * u.first + 2] * (256 - u.weight) + lower[4 * u.second + 2] * u.weight;
                    const int s = strength[(top * (256 - v.weight) + bottom * v.weight + 32768) >> 16];
                    const int alpha = in[3];
                    for (int c = 0; c < 3; ++c) {
                        const int tinted = (tint[c] * alpha + 127) / 255;
                        out[c] = static_cast<std::uint8_t>(in[c] + (((tinted - in[c]) * s + 128) >> 8));
                    }
                    out[3] = static_cast<std::uint8_t>(alpha);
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
