/*
 * Prepares what the stamp brushes share: a blending pipeline, the projection of the brush's size
 * and the stamp picture. The base `initialise` calls back into the `makePipelineState` override
 * here, which is how brushes get blending while other passes do not.
 */
#include "render/BrushShader_Metal.hpp"

#include "foundation/ImageHelpers.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {

BrushShader_Metal::BrushShader_Metal(core::Size2D size, float scaleFactor, std::string vertexFunction,
                                     std::string fragmentFunction)
    : MetalShader(std::move(vertexFunction), std::move(fragmentFunction)),
      contentScaleFactor(scaleFactor),
      size_(size) {}

void BrushShader_Metal::initialise() {
    MetalShader::initialise();
    MVPMatrix = mvpMatrix(size_);
    texture = textureOfBundlePicture("Particle.png");
    brushTexture = texture;
}

BrushingMode BrushShader_Metal::brushingMode() const {
    if (!brushMode) core::fatal("brushingMode: no brushing mode has been set");
    return *brushMode;
}

// The alpha is a fixed third and the colour is multiplied by it: (1, 0.5, 0) is stored as about
// (0.33, 0.17, 0, 0.33).
void BrushShader_Metal::setBrushColor(float red, float green, float blue) {
    constexpr float third = 0.33333334f;
    brushColor = {red * third, green * third, blue * third, third};
}

gpu::RenderPipelineStatePtr BrushShader_Metal::makePipelineState(const std::string& vertexFunction,
                                                                 const std::string& fragmentFunction) {
    return buildPipeline(vertexFunction, fragmentFunction, true);
}

gpu::TexturePtr BrushShader_Metal::textureOfBundlePicture(const std::string& name) const {
    const auto picture = zvr_imageWithName(name);
    // The lookup by name gives no reason when it fails, so the file is located and loaded once
    // more here to tell a missing picture from an unreadable one.
    if (!picture) {
        const auto file = core::Bundle::path(name);
        if (!file) core::exitWithError("The brush picture \"" + name + "\" is missing from the bundle");
        core::exitWithError("The brush picture \"" + name + "\" in the bundle is unreadable: " +
                            img::Image::load(*file).error());
    }
    auto pictureTexture = resources->getTextureFrom(picture);
    if (!pictureTexture) core::fatal("The brush picture \"" + name + "\" could not be made a texture");
    return pictureTexture;
}

}  // namespace pellix
