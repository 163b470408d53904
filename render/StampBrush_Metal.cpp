/*
 * Paints a line by drawing the brush picture again and again along it. The points are scaled
 * first, then the stamps are spaced by brush size, and each goes out as a quad in its own command
 * buffer that keeps what the target already holds. The colour and opacity last set tint each
 * stamp. `initialise` loads the brush picture, so it must come before stamping.
 */
#include "render/StampBrush_Metal.hpp"

#include <cmath>

#include "platform/core/Fatal.hpp"

namespace pellix {

StampBrush_Metal::StampBrush_Metal(core::Size2D size, float scaleFactor, float brushSize, std::string vertexFunction,
                                   std::string fragmentFunction)
    : BrushShader_Metal(size, scaleFactor, std::move(vertexFunction), std::move(fragmentFunction)),
      kBrushSize(brushSize) {}

void StampBrush_Metal::initialise() {
    BrushShader_Metal::initialise();
    brushMode = BrushingModeBrushing;
    brushTexture = textureOfBundlePicture("vq_brush_image_gl.png");
    brushDrawnTexture = resources->getTextureOf(size_);
    brushDrawnTexTemp = resources->getTextureOf(size_);
}

gpu::RenderPipelineStatePtr StampBrush_Metal::makePipelineState(const std::string& vertexFunction,
                                                                const std::string& fragmentFunction) {
    return buildPipeline(vertexFunction, fragmentFunction, false, resources->defaultLibrary);
}

void StampBrush_Metal::setBrushColor(float red, float green, float blue) {
    // The colour is stored multiplied by the opacity: red 1 at opacity 0.5 becomes (0.5, 0, 0,
    // 0.5). `colorSelected` keeps the plain colour, so later opacity changes start from it and do
    // not add up.
    brushColor = {red * kBrushOpacity, green * kBrushOpacity, blue * kBrushOpacity, kBrushOpacity};
    colorSelected = {red, green, blue, 1.0f};
}

void StampBrush_Metal::setBrushOpacity(float opacity) {
    kBrushOpacity = opacity;
    setBrushColor(colorSelected[0], colorSelected[1], colorSelected[2]);
}

// A third of the brush size in whole steps, at least 1: size 20 gives 6, size 5 gives 1.
float StampBrush_Metal::stampSpacing(float brushSize) {
    const float third = std::trunc(brushSize / 3);
    return third < 2 ? 1.0f : third;
}

float StampBrush_Metal::requireFinite(float scale) {
    if (!std::isfinite(scale)) core::fatal("setBrushScale: the scale must be finite");
    return scale;
}

StampBrush_Metal::PixelBox StampBrush_Metal::stampLine(Point from, Point to, const gpu::TexturePtr& target,
                                                       const char* label, const FragmentParameters& parameters) {
    const Point start = scaledPoint(from), end = scaledPoint(to);
    const float length = start.distance(end);
    if (!std::isfinite(length)) return {};  // no place to stamp at
    // A length of 20 with brush size 20 has spacing 6, so 4 stamps at 0, 0.25, 0.5 and 0.75 of the
    // way. The end point is left out, so a segment that continues from there does not stamp it
    // twice. A zero length still gives one stamp.
    const double count = std::max(1.0, std::ceil(double(length) / stampSpacing(kBrushSize)));
    const float half = kBrushSize * 0.5f;
    // The box reaches half a brush beyond both ends, so it also covers the end point where no
    // stamp falls.
    PixelBox covered{std::min(start.x, end.x) - half, std::min(start.y, end.y) - half,
                     std::max(start.x, end.x) + half, std::max(start.y, end.y) + half};
    for (double i = 0; i < count; ++i) {
        const float t = static_cast<float>(i / count);
        const float x = start.x + (end.x - start.x) * t, y = start.y + (end.y - start.y) * t;
        drawQuad({x - half, y - half, x + half, y - half, x - half, y + half, x + half, y + half}, brushTexture,
                 target, label, parameters);
    }
    return covered;
}

void StampBrush_Metal::drawQuad(const std::array<float, 8>& quad, const gpu::TexturePtr& source,
                                const gpu::TexturePtr& target, const char* label,
                                const FragmentParameters& parameters) {
    if (!pipelineState) core::fatal(std::string(label) + ": no render pipeline state");
    auto buffer = resources->commandQueue->commandBuffer();
    if (!buffer) core::fatal(std::string(label) + ": no command buffer");
    buffer->label = label;
    gpu::RenderPassDescriptor pass;
    pass.texture = target;
    // Loading keeps the earlier stamps; clearing here would leave only the last one.
    pass.loadAction = gpu::LoadAction::load;
    auto encoder = buffer->renderCommandEncoder(pass);
    if (!encoder) core::fatal(std::string(label) + ": no texture to draw into");
    const gpu::float4x4 matrix = MVPMatrix.value();
    encoder->setRenderPipelineState(pipelineState);
    encoder->setVertexBytes(quad.data(), sizeof quad, 0);
    encoder->setVertexBuffer(resources->standardTextureBuffer, 0, 1);
    encoder->setVertexBytes(&matrix, sizeof matrix, 2);
    encoder->setVertexBytes(brushColor.data(), sizeof brushColor, 3);
    encoder->setFragmentTexture(source, 0);
    // The caller's fragment parameters are set after the shared bindings and before the draw that
    // uses them.
    parameters(*encoder);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    buffer->commit();
}

}  // namespace pellix
