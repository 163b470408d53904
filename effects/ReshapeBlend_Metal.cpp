/*
 * Collects a finger's path as points and drags the current texture along it. The touch handlers
 * just record; `drawWithTexture` renders the whole list from the current texture into the blend
 * texture, and has to run before the list is switched out, so that the stored batch matches what
 * the picture shows. A full list is stored as a batch when the textures switch, and later points
 * build on that result. `warpLike` replays such batches on another texture.
 */
#include "effects/ReshapeBlend_Metal.hpp"

#include <cmath>
#include <limits>

#include "platform/core/Fatal.hpp"

namespace pellix {
namespace {

float sigmaOf(ReshapeType type) {
    switch (type) {
        case ReshapeType::RESHAPE_1: return 0.15f;
        case ReshapeType::RESHAPE_2: return 0.25f;
        case ReshapeType::REFINE: return 0.12f;
    }
    core::fatal("ReshapeBlend_Metal: unknown reshape type");
}

}  // namespace

ReshapeBlend_Metal::ReshapeBlend_Metal(ReshapeType type, core::Size2D size)
    : BaseBlend_Metal("common_vertex_func", "reshape_fragment", size),
      currentConsSigma(sigmaOf(type)),
      refineFlag(type == ReshapeType::REFINE) {}

void ReshapeBlend_Metal::restart(ReshapeType type) {
    resetTouchList();
    bakedBatches.clear();
    currentReshapeArea = defaultReshapeArea;
    currentConsSigma = sigmaOf(type);
    refineFlag = type == ReshapeType::REFINE;
}

// Reads the fixed slots 148 and 149, the 75th pair, whatever `listCount` is, so it suits just a
// list that is full. On a shorter one it would pick up a pair that is not the last point.
void ReshapeBlend_Metal::keepLastTouch() {
    listCount = 1;
    listTouches[0] = listTouches[2 * maxTouchCount - 2];
    listTouches[1] = listTouches[2 * maxTouchCount - 1];
}

core::Point2D ReshapeBlend_Metal::normalizedPoint(core::Point2D point) const {
    const auto texture = currentTexture();
    // On a 1000 by 500 texture the point (250, 100) becomes (0.25, 0.8); the subtraction turns y
    // from the bottom into y from the top.
    return {point.x / texture->width(), 1 - point.y / texture->height()};
}

bool ReshapeBlend_Metal::addPointToListWith(core::Point2D point) {
    if (full() || listCount < 0) return false;
    // Normalising the separator on a 1000 by 500 texture would turn (−1, −1) into (−0.001, 1.002),
    // no longer the pair that marks a gap.
    const core::Point2D stored = point.x >= 0 ? normalizedPoint(point) : point;
    listTouches[2 * listCount] = static_cast<float>(stored.x);
    listTouches[2 * listCount + 1] = static_cast<float>(stored.y);
    ++listCount;
    return true;
}

void ReshapeBlend_Metal::setReshapeAreaWithArea(double value) {
    // A brush of 40 on a picture 1000 wide gives 40 × 3.5 / 1000 = 0.14.
    const float area = static_cast<float>(value * 3.5 / currentTexture()->width());
    currentReshapeArea = area == std::numeric_limits<float>::infinity() ? defaultReshapeArea : area;
}

void ReshapeBlend_Metal::reshapeDrawTouchesBeganWithLocation(core::Point2D location) {
    // A new stroke has no segment joining it to the one before, so the list is emptied here
    // without carrying a point over.
    if (full()) {
        switchTexture();
        resetTouchList();
    }
    addPointToListWith(location);
}

void ReshapeBlend_Metal::reshapeDrawTouchesMovedWithLocation(core::Point2D location, core::Point2D previousLocation) {
    const float dx = static_cast<float>(location.x) - static_cast<float>(previousLocation.x);
    const float dy = static_cast<float>(location.y) - static_cast<float>(previousLocation.y);
    // A move that stays in place would use up a slot without dragging anything; written as a
    // negated test, it also turns away a NaN distance.
    if (!(std::sqrt(dx * dx + dy * dy) > 0)) return;
    if (full()) {
        switchTexture();
        // The 75th point becomes the first of the new list and `location` the second, so the
        // segment between them is not lost at the switch.
        keepLastTouch();
    }
    addPointToListWith(location);
}

void ReshapeBlend_Metal::reshapeDrawTouchesEnded() {
    // A full list has no slot for the separator, and emptying it makes one needless.
    if (full()) {
        switchTexture();
        resetTouchList();
        return;
    }
    addPointToListWith({-1, -1});
}

ReshapeBlend_Metal::Batch ReshapeBlend_Metal::batch() const {
    return {listTouches, listCount, currentReshapeArea, currentConsSigma, refineFlag};
}

// The list itself is left as it is: the caller must follow with `resetTouchList` or
// `keepLastTouch`, or the same points would be stored again at the next switch.
void ReshapeBlend_Metal::switchTexture() {
    if (listCount > 0) bakedBatches.push_back(batch());
    BaseBlend_Metal::switchTexture();
}

void ReshapeBlend_Metal::keepResult() {
    // The batch copies `listCount`, so it has to be taken before the reset.
    if (listCount > 0) bakedBatches.push_back(batch());
    resetTouchList();
    textureDrawer->drawWithTexture(blenedTexture(), currentTexture());
}

void ReshapeBlend_Metal::warpLike(const std::vector<Batch>& batches, const gpu::TexturePtr& texture) {
    if (!texture || batches.empty()) return;
    // The type given here has no effect on the result, because each batch brings its own sigma and
    // refine flag. Touches are fractions of the width and height, so the texture may differ in
    // size from the picture they were made on.
    const auto pass = MetalShader::make<ReshapeBlend_Metal>(ReshapeType::RESHAPE_1,
                                                            core::Size2D{double(texture->width()), double(texture->height())});
    pass->textureDrawer->drawWithTexture(texture, pass->currentTexture());
    for (const Batch& b : batches) {
        pass->listTouches = b.touches;
        pass->listCount = b.count;
        pass->currentReshapeArea = b.area;
        pass->currentConsSigma = b.sigma;
        pass->refineFlag = b.refine;
        pass->drawWithTexture(nullptr, nullptr);
        // The base version is named so that the override does not add these lists to the pass's
        // own `bakedBatches`. The switch makes this batch's result the input of the next, and
        // after the last batch leaves the final result in the current texture.
        pass->BaseBlend_Metal::switchTexture();
    }
    pass->textureDrawer->drawWithTexture(pass->currentTexture(), texture);
}

void ReshapeBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {
    if (!pipelineState) core::fatal("reshapeBlend: no render pipeline state");
    const auto area = resources->getBufferFrom(currentReshapeArea);
    const auto sigma = resources->getBufferFrom(currentConsSigma);
    const auto count = resources->getBufferFrom(listCount);
    // The whole array of 150 floats is handed over, old slots included; the count tells how many
    // pairs are in use.
    const auto points = resources->getBufferFrom(listTouches);
    const auto refine = resources->getBufferFrom(refineFlag);
    auto commandBuffer = resources->commandQueue->commandBuffer();
    if (!commandBuffer) core::fatal("reshapeBlend: no command buffer");
    commandBuffer->label = "reshapeBlend CommandBuffer";
    gpu::RenderPassDescriptor pass;
    pass.texture = blenedTexture();
    pass.loadAction = gpu::LoadAction::clear;
    pass.clearColor = {0, 0, 0, 0};
    auto encoder = commandBuffer->renderCommandEncoder(pass);
    if (!encoder) core::fatal("reshapeBlend: no render command encoder");
    encoder->setRenderPipelineState(pipelineState);
    encoder->setVertexBuffer(resources->standardVertexBuffer, 0, 0);
    encoder->setVertexBuffer(resources->standardTextureBuffer, 0, 1);
    encoder->setFragmentTexture(currentTexture(), 0);
    // The indices 0 to 4 are an agreement with `reshape_fragment`: area, sigma, count, points,
    // refine. Changing the order here means changing it there.
    encoder->setFragmentBuffer(area, 0, 0);
    encoder->setFragmentBuffer(sigma, 0, 1);
    encoder->setFragmentBuffer(count, 0, 2);
    encoder->setFragmentBuffer(points, 0, 3);
    encoder->setFragmentBuffer(refine, 0, 4);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    commandBuffer->commit();
}

}  // namespace pellix
