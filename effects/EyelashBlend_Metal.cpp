/*
 * Lays a lash picture over both eyes of a face, starting from a fresh copy of the current picture
 * each time. applyEyelash gets a vertex strip per eye from the face data, shrinks the picture to
 * the size of that strip, and has renderEyelash draw it. The look is remembered, so redraw can
 * repeat the whole process after the landmarks move.
 */
#include "effects/EyelashBlend_Metal.hpp"

#include <algorithm>
#include <cmath>

#include "effects/MakeupQuads.hpp"
#include "foundation/ImageHelpers.hpp"

namespace pellix {
namespace {

// The lash picture reduced by area averaging to the pixels its strip covers on the target. A
// picture many times the strip's size, sampled as it is, keeps only the lashes that happen to
// fall on sample points and shows as scattered dots.
img::ImagePtr reducedToStrip(const img::ImagePtr& picture, const std::vector<float>& strip, const gpu::Texture& target) {
    // Between two vertices, in target pixels; 0 and 4 are the strip's top ends, 0 and 1 its
    // left end's top and bottom.
    const auto apart = [&](int a, int b) {
        // Normalised coordinates span 2 across the target, hence the halving: a difference of 1 on
        // a target 1000 pixels wide is 500 pixels. The strip must hold at least five vertices, as
        // vertex 4 is read.
        return std::hypot((strip[2 * a] - strip[2 * b]) / 2 * target.width(),
                          (strip[2 * a + 1] - strip[2 * b + 1]) / 2 * target.height());
    };
    const double length = apart(0, 4), height = apart(0, 1);
    // The picture is only ever reduced: at 1000 × 400 pixels on a strip of 120.3 × 40 it becomes
    // 121 × 40, while a smaller picture keeps its size.
    const int width = std::min(picture->pixelWidth(), int(std::ceil(length)));
    const int rows = std::min(picture->pixelHeight(), int(std::ceil(height)));
    // A strip collapsed to no length or height would ask for an empty picture, so the original is
    // used.
    if (width < 1 || rows < 1 || (width == picture->pixelWidth() && rows == picture->pixelHeight())) return picture;
    const auto reduced = resizeImageUsingVImageWithSize(*picture, {double(width), double(rows)});
    return reduced ? reduced : picture;
}

}  // namespace

EyelashBlend_Metal::EyelashBlend_Metal(core::Size2D size, std::shared_ptr<FaceData> faceData)
    : BaseBlend_Metal("eyeVertex", "eyeFragment", size), faceData(std::move(faceData)) {}

gpu::RenderPipelineStatePtr EyelashBlend_Metal::makePipelineState(const std::string& vertexFunction,
                                                                  const std::string& fragmentFunction) {
    return buildPipeline(vertexFunction, fragmentFunction, true);
}

void EyelashBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {}

void EyelashBlend_Metal::redraw() {
    if (eyelashModel) applyEyelash(eyelashModel);
}

void EyelashBlend_Metal::applyEyelash(const EyelashModelPtr& model) {
    // Copying first wipes the lashes of an earlier call, so repeated calls do not stack them, and
    // each early return below still leaves a complete picture.
    textureDrawer->drawWithTexture(currentTexture(), blenedTexture());
    // Stored before the checks, so a look that cannot be drawn yet is tried again by redraw, and a
    // null one turns redraw off.
    eyelashModel = model;
    if (!faceData || !faceData->hasEyelashPoints() || !model || !model->eyelashImage || !model->tune) return;
    vertexDataRight = faceData->eyelashVertices(true, *model, size.width, size.height);
    vertexDataLeft = faceData->eyelashVertices(false, *model, size.width, size.height);
    const auto texture = resources->getTextureFrom(reducedToStrip(model->eyelashImage, vertexDataRight, *blenedTexture()));
    if (!texture) return;
    constexpr std::array<float, 4> noColour{0, 0, 0, 0};
    // The source is the current picture and not the target, so the pass does not sample the
    // texture it is writing.
    renderEyelash(texture, currentTexture(), noColour, blenedTexture(), vertexDataRight, model->eyeTextureData, nullptr,
                  model->tune->convertValue());
    // The left strip has its own length, so the picture is reduced again for it before being
    // turned.
    const auto turned = rotatedHalfTurn(*reducedToStrip(model->eyelashImage, vertexDataLeft, *blenedTexture()));
    const auto turnedTexture = resources->getTextureFrom(turned);
    // The right lash is already committed here and stays in the result.
    if (!turnedTexture) return;
    renderEyelash(turnedTexture, currentTexture(), noColour, blenedTexture(), vertexDataLeft, model->eyeTextureData, nullptr,
                  model->tune->convertValue());
}

void EyelashBlend_Metal::renderEyelash(const gpu::TexturePtr& texture, const gpu::TexturePtr& source,
                                       const std::array<float, 4>& color, const gpu::TexturePtr& target,
                                       const std::vector<float>& vertexData, const std::vector<float>& textureData,
                                       const gpu::CommandBufferPtr& commandBuffer, float opacity) {
    auto buffer = commandBuffer ? commandBuffer : resources->commandQueue->commandBuffer();
    auto encoder = beginMakeupPass(buffer, target, pipelineState);
    encoder->setVertexBytes(vertexData.data(), vertexData.size() * sizeof(float), 0);
    encoder->setVertexBytes(textureData.data(), textureData.size() * sizeof(float), 1);
    encoder->setFragmentTexture(texture, 0);
    encoder->setFragmentTexture(source, 1);
    encoder->setFragmentBytes(&opacity, sizeof opacity, 0);
    encoder->setFragmentBytes(color.data(), sizeof color, 1);
    // Two floats make a vertex, so a strip of 12 floats draws 6 vertices, which form two quads.
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, static_cast<unsigned>(vertexData.size() / 2));
    encoder->endEncoding();
    // A buffer passed in stays the caller's to commit, which lets several strips share one.
    if (!commandBuffer) buffer->commit();
}

}  // namespace pellix
