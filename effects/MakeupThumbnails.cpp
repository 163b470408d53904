/*
 * Answers from the picture kept in the look when there is one, and otherwise renders it with a
 * static renderer made on the first call that needs it.
 */
#include "effects/MakeupThumbnails.hpp"

#include "effects/HairRecolorBlend_Metal.hpp"
#include "effects/LipRecolorBlend_Metal.hpp"

namespace pellix {
namespace {

img::ImagePtr clearPicture(int side) { return img::Image::make(img::Bitmap(side, side)); }

}  // namespace

img::ImagePtr thumbImage(LipRecolorModel& model) {
    if (model._thumbImage) return model._thumbImage;
    // Rendering a thumbnail needs no face, hence the null face data.
    static const auto renderer = MetalShader::make<LipRecolorBlend_Metal>(core::Size2D{512, 512}, nullptr);
    model._thumbImage = renderer->thumbnail(model);
    return model._thumbImage ? model._thumbImage : clearPicture(512);
}

img::ImagePtr thumbImage(HairRecolorModel& model) {
    if (model._thumbImage) return model._thumbImage;
    static const auto renderer = MetalShader::make<HairRecolorThumb_Metal>(core::Size2D{256, 256});
    // A look whose lookups are missing would show the plain hair picture: not kept.
    if (!model.isDownloaded() || !renderer->renderThumbnail(model.shared_from_this())) return clearPicture(256);
    // Taken right after rendering, since the next look draws with the same renderer.
    model._thumbImage = RenderingResources::shared().imageFrom(renderer->blenedTexture());
    return model._thumbImage ? model._thumbImage : clearPicture(256);
}

}  // namespace pellix
