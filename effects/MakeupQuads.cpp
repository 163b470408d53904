/*
 * Limits makeup drawing to the part of a picture it touches. A mask's bright pixels are turned
 * into a clip-space quad, and that same quad later serves to copy just its area from one texture
 * to another. `DrawnQuads` keeps the quads drawn since the last restore and has the copier bring
 * back only those. It relies on each pass calling `restore` before it draws and `add` for what it
 * then draws.
 */
#include "effects/MakeupQuads.hpp"

#include <algorithm>

#include "platform/core/Fatal.hpp"

namespace pellix {

std::vector<float> brightBoxQuad(const gpu::TexturePtr& mask, double widen, int least,
                                 const std::optional<cv::Rect>& within) {
    // The mask may still be waiting to be drawn by a queued command; reading its rows before that
    // would find old pixels.
    RenderingResources::shared().flushCommandQueue();
    const int width = mask->width(), height = mask->height();
    // A zero byte is never bright (unless everything is): outside `within` there is nothing to find.
    const cv::Rect scanned = within && least > 0 ? *within & cv::Rect(0, 0, width, height) : cv::Rect(0, 0, width, height);
    // The box starts inside out, so `right` still being -1 after the scan means that no bright
    // pixel was found.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = scanned.y; y < scanned.br().y; ++y) {
        const std::uint8_t* row = mask->row(y);
        // Most rows hold nothing bright: a branch-free pass, which the compiler vectorises, says so.
        std::uint8_t brightest = 0;
        for (int x = scanned.x; x < scanned.br().x; ++x)
            brightest = std::max({brightest, row[4 * x], row[4 * x + 1], row[4 * x + 2]});
        if (brightest < least) continue;
        int first = -1, last = -1;
        for (int x = scanned.x; x < scanned.br().x; ++x) {
            const std::uint8_t* p = row + x * 4;
            // Any one colour channel is enough; the fourth byte is not looked at.
            if (p[0] >= least || p[1] >= least || p[2] >= least) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first < 0) continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        // Rows are visited downwards, so the latest bright one is always the lowest.
        bottom = y;
    }
    // Pixel edges: a bright pixel's far side belongs to the box too.
    double l = 0, r = width, t = 0, b = height;
    // In a mask 100 wide, bright columns 20 to 39 give l = 20 and r = 40. A `widen` of 0.1 adds 2
    // on each side, 18 to 42, which X turns into -0.64 and -0.16.
    if (right >= 0) l = left, r = right + 1, t = top, b = bottom + 1;
    const double dx = (r - l) * widen, dy = (b - t) * widen;
    // The box is not clamped to the texture: the whole texture widened by 0.1 reaches from -1.2 to
    // 1.2 in clip space.
    l -= dx, r += dx, t -= dy, b += dy;
    const auto X = [&](double x) { return static_cast<float>(2 * x / width - 1); };
    // Rows count downwards but clip space points up, so row 0 becomes 1 and the bottom edge -1.
    const auto Y = [&](double y) { return static_cast<float>(2 * (height - y) / height - 1); };
    return {X(l), Y(b), X(r), Y(b), X(l), Y(t), X(r), Y(t)};
}

std::shared_ptr<gpu::RenderCommandEncoder> beginMakeupPass(const gpu::CommandBufferPtr& buffer, const gpu::TexturePtr& target,
                                                           const gpu::RenderPipelineStatePtr& pipeline, gpu::LoadAction load) {
    if (!pipeline) core::fatal("makeup pass: no render pipeline state");
    gpu::RenderPassDescriptor pass;
    pass.texture = target;
    // With `load` the pixels outside the later quad survive; the clear colour matters only for a
    // clearing pass.
    pass.loadAction = load;
    pass.clearColor = {0, 0, 0, 0};
    auto encoder = buffer->renderCommandEncoder(pass);
    if (!encoder) core::fatal("makeup pass: no render command encoder");
    encoder->setRenderPipelineState(pipeline);
    return encoder;
}

void QuadCopy_Metal::copy(const gpu::TexturePtr& source, const gpu::TexturePtr& target, const std::vector<float>& quad,
                          const gpu::CommandBufferPtr& commandBuffer) {
    if (quad.size() != 8) core::fatal("QuadCopy_Metal: a quad has four corners");
    // A buffer passed in is left for the caller to commit, so the copy keeps its place among the
    // caller's other passes.
    auto buffer = commandBuffer ? commandBuffer : resources->commandQueue->commandBuffer();
    auto encoder = beginMakeupPass(buffer, target, pipelineState);
    // The texture coordinate under each corner is the picture's own: a copy pixel for pixel.
    std::vector<float> coordinates(8);
    for (int i = 0; i < 4; ++i) {
        // The inverse of the mapping in `brightBoxQuad`: clip x -0.64 gives 0.18, which is pixel
        // 18 of 100. y is flipped back as well.
        coordinates[2 * i] = (quad[2 * i] + 1) * 0.5f;
        coordinates[2 * i + 1] = (1 - quad[2 * i + 1]) * 0.5f;
    }
    encoder->setVertexBytes(quad.data(), quad.size() * sizeof(float), 0);
    encoder->setVertexBytes(coordinates.data(), coordinates.size() * sizeof(float), 1);
    encoder->setFragmentTexture(source, 0);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    if (!commandBuffer) buffer->commit();
}

void DrawnQuads::restore(BaseBlend_Metal& pass, QuadCopy_Metal& copier, const std::vector<float>* rewritten) {
    if (!quads_) {
        pass.textureDrawer->drawWithTexture(pass.currentTexture(), pass.blenedTexture());
    } else {
        for (const auto& quad : *quads_)
            if (!rewritten || quad != *rewritten) copier.copy(pass.currentTexture(), pass.blenedTexture(), quad);
    }
    // An empty list, unlike no list, means the result is whole: from here `add` records quads,
    // which it ignores after `forget`.
    quads_.emplace();
}

}  // namespace pellix
