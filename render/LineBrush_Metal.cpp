/*
 * Stamps strokes into the mask, either directly or by way of a gathering texture that is then
 * weighted by the intensity. Two pieces of state keep this cheap: the tiles where either texture
 * may hold something, and a flag telling whether the mask still equals the weighted gathering.
 * While the flag holds, a new segment needs only its own tiles applied; once it is lost, the whole
 * written region is applied again. Code that writes the textures from outside must call
 * `texturesWritten`, or later applications and clears would miss its pixels.
 */
#include "render/LineBrush_Metal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Parallel.hpp"

namespace pellix {
namespace {
// Fragment buffer 0 of "lineBrush_fragment": what a draw does to its target.
constexpr std::int64_t kModeBrushing = 0;
constexpr std::int64_t kModeApplyIntensity = 1;
constexpr std::int64_t kModeErasing = 3;
}  // namespace

LineBrush_Metal::LineBrush_Metal(core::Size2D size, float scaleFactor)
    : StampBrush_Metal(size, scaleFactor, kDefaultBrushSize, "lineBrush_vertex", "lineBrush_fragment"),
      written_(static_cast<int>(size.width), static_cast<int>(size.height)) {
    written_.fill();  // nothing is known of new textures
}

void LineBrush_Metal::clearTextures() {
    // Outside the written tiles both textures are empty already.
    auto buffer = resources->commandQueue->commandBuffer();
    buffer->label = "LineBrushClear CommandBuffer";
    for (const core::Rect2D& span : written_.rowSpans()) {
        const gpu::Region area{int(span.minX()), int(span.minY()), int(span.width()), int(span.height())};
        resources->clearTextureWithTexture(brushDrawnTexture, {0, 0, 0, 0}, buffer, area);
        resources->clearTextureWithTexture(brushDrawnTexTemp, {0, 0, 0, 0}, buffer, area);
    }
    buffer->commit();
    written_.clear();
    // An empty gathering weighted by any intensity is an empty mask, so the flag holds here
    // without an application.
    maskFollowsGathering_ = true;
}

void LineBrush_Metal::texturesWritten(const std::optional<TileRegion>& region) {
    if (region) written_.add(*region);
    else written_.fill();
    // The new mask content need not match the gathering, so the next gathered segment has to apply
    // the whole written region.
    maskFollowsGathering_ = false;
}

// A scale of 75.4 rounds to 75, halves to 37.5 and is stored as 37; `getBrushSize` then reports
// 74, and setting 74 gives 37 again.
void LineBrush_Metal::setBrushScale(float scale) { kBrushSize = std::trunc(std::round(requireFinite(scale)) / 2); }

void LineBrush_Metal::setBrushDrawnTextureIntensity(float intensity) {
    kBrushDrawnTextureIntensity = intensity;
    // Needs the new intensity stored first, since `applyGathering` reads it from the field.
    applyAlpha();
}

void LineBrush_Metal::applyAlpha() {
    applyGathering(written_);
    maskFollowsGathering_ = true;
}

void LineBrush_Metal::applyGathering(const TileRegion& region) {
    const auto spans = region.rowSpans();
    if (spans.empty()) return;
    const float intensity = kBrushDrawnTextureIntensity;
    gpu::FragmentBindings bindings;
    bindings.textures[0] = brushDrawnTexTemp.get();
    bindings.buffers[0] = {reinterpret_cast<const std::byte*>(&kModeApplyIntensity), sizeof kModeApplyIntensity};
    const auto& fragment = pipelineState->fragment();
    if (!fragment.hasDirectPath() || !fragment.directPathServes(bindings)) {
        // The whole mask through the rasteriser.
        const float width = float(brushDrawnTexture->width()), height = float(brushDrawnTexture->height());
        drawQuad({0, 0, width, 0, 0, height, width, height}, brushDrawnTexTemp, brushDrawnTexture,
                 "LineBrushApplyAlpha CommandBuffer", [&](gpu::RenderCommandEncoder& encoder) {
                     encoder.setFragmentBytes(&kModeApplyIntensity, sizeof kModeApplyIntensity, 0);
                     encoder.setFragmentBytes(&intensity, sizeof intensity, 1);
                 });
        return;
    }
    // The fragment's one-to-one path, run over the tiles in the region only: what a draw over the
    // whole mask does there, and nothing elsewhere.
    auto buffer = resources->commandQueue->commandBuffer();
    buffer->label = "LineBrushApplyAlpha CommandBuffer";
    buffer->encodeKernel([pipeline = pipelineState, mask = brushDrawnTexture, temp = brushDrawnTexTemp, spans,
                          bindings, intensity]() mutable {
        // Bound inside the kernel because the binding is a raw address: it must point at the
        // lambda's own copy of the intensity, not at the local of a method that may have returned.
        bindings.buffers[1] = {reinterpret_cast<const std::byte*>(&intensity), sizeof intensity};
        const auto& fragment = pipeline->fragment();
        std::vector<std::pair<int, const core::Rect2D*>> rows;  // every pixel row of every span
        int widest = 1;
        for (const auto& span : spans) {
            // The widest span sets the chunk size: 256 pixels give 16384 / 256 = 64 rows a chunk,
            // while 2048 would give 8, which is raised to 16.
            widest = std::max(widest, int(span.width()));
            for (int y = int(span.minY()); y < int(span.maxY()); ++y) rows.emplace_back(y, &span);
        }
        // Chunks of some ten thousand pixels: waking a core for fewer costs more than it saves.
        core::parallelFor(0, int(rows.size()), std::max(16, (1 << 14) / widest), [&](int first, int end) {
            for (int i = first; i < end; ++i) {
                const int y = rows[i].first, x = int(rows[i].second->minX());
                // Target and source advance by the same offset, four bytes a pixel, so each mask
                // pixel is computed from the gathered pixel at its own place.
                gpu::DirectSpan line{mask->row(y) + std::size_t(x) * 4, {}, int(rows[i].second->width()), x, y, &bindings};
                line.sources[0] = temp->row(y) + std::size_t(x) * 4;
                fragment.directSpan(line);
            }
        });
    });
    buffer->commit();
}

void LineBrush_Metal::renderLineFromPoint(Point from, Point to) {
    const bool gathering = lineBlendMode == LineBlendModeIntensity;
    const std::int64_t mode = isBrushingMode(BrushingModeBrushing) ? kModeBrushing : kModeErasing;
    const PixelBox covered =
        stampLine(from, to, gathering ? brushDrawnTexTemp : brushDrawnTexture, "lineBrushRenderLine CommandBuffer",
                  [&](gpu::RenderCommandEncoder& encoder) {
                      encoder.setFragmentBytes(&mode, sizeof mode, 0);
                      encoder.setFragmentBytes(&kBrushDrawnTextureIntensity, sizeof kBrushDrawnTextureIntensity, 1);
                  });
    TileRegion segment(brushDrawnTexture->width(), brushDrawnTexture->height());
    if (!covered.isEmpty()) {
        const double height = brushDrawnTexture->height();
        // The covered box counts rows from the bottom and the tiles from the top: at height 1000,
        // rows 100 to 150 become a box starting at 850, 50 high.
        segment.add({{covered.x0, height - covered.y1}, {covered.x1 - covered.x0, covered.y1 - covered.y0}});
    }
    // Added before anything is applied, because `applyAlpha` works from `written_` and would
    // otherwise leave out this segment.
    written_.add(segment);
    if (!gathering) maskFollowsGathering_ = false;
    else if (maskFollowsGathering_) applyGathering(segment);
    else applyAlpha();
}

}  // namespace pellix
