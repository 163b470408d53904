/*
 * Holds one face's landmarks and runs the single draw shared by the face-tuning passes. A subclass
 * stores landmarks first, then calls drawTuning with its values; these and the points become
 * fragment buffers, and the current texture is the source. The order of the values must match what
 * the subclass's fragment function reads.
 */
#include "effects/GlimoraBlendBase.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/Fatal.hpp"

namespace pellix {

GlimoraBlendBase::GlimoraBlendBase(core::Size2D size, std::string vertexFunction, std::string fragmentFunction)
    : BaseBlend_Metal(std::move(vertexFunction), std::move(fragmentFunction), size) {}

void GlimoraBlendBase::setLandmarks(const std::vector<float>& landmarks) {
    // Fewer than 130 floats also wipes the previous face, so stale points cannot shape the next
    // draw.
    if (landmarks.size() < landmarkPoint.size()) {
        landmarkPoint.fill(0);
        return;
    }
    std::copy_n(landmarks.begin(), landmarkPoint.size(), landmarkPoint.begin());
}

float GlimoraBlendBase::distance(core::Point2D a, core::Point2D b) {
    const float dx = static_cast<float>(a.x - b.x), dy = static_cast<float>(a.y - b.y);
    return std::sqrt(square(dx) + square(dy));
}

// The index runs from 0 to 64; point 33 is floats 66 and 67.
core::Point2D GlimoraBlendBase::landmark(int index) const {
    return {landmarkPoint[2 * index], landmarkPoint[2 * index + 1]};
}

void GlimoraBlendBase::drawTuning(const std::string& label, std::initializer_list<float> values) {
    if (!pipelineState) core::fatal(label + ": no render pipeline state");
    std::vector<gpu::BufferPtr> buffers;
    for (float value : values) buffers.push_back(resources->getBufferFrom(value));
    // Added last, so the points' slot equals the number of values: 4 after four values, 5 after
    // five.
    buffers.push_back(resources->getBufferFrom(landmarkPoint));
    auto commandBuffer = resources->commandQueue->commandBuffer();
    if (!commandBuffer) core::fatal(label + ": no command buffer");
    commandBuffer->label = label;
    gpu::RenderPassDescriptor pass;
    pass.texture = blenedTexture();
    pass.loadAction = gpu::LoadAction::load;
    auto encoder = commandBuffer->renderCommandEncoder(pass);
    if (!encoder) core::fatal(label + ": no render command encoder");
    encoder->setRenderPipelineState(pipelineState);
    encoder->setVertexBuffer(resources->standardVertexBuffer, 0, 0);
    encoder->setFragmentTexture(currentTexture(), 0);
    for (std::size_t i = 0; i < buffers.size(); ++i) encoder->setFragmentBuffer(buffers[i], 0, static_cast<int>(i));
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    commandBuffer->commit();
}

}  // namespace pellix
