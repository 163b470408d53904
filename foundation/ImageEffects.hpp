#pragma once
#include <optional>

#include "platform/image/DrawContext.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// Frosted-glass effects: the picture blurred, its saturation changed, and a tint laid over it,
// at the screen's scale. The stored pixels are drawn as they are (no orientation handling).

img::ImagePtr applyLightEffect(const img::Image& image);
img::ImagePtr applyExtraLightEffect(const img::Image& image);
img::ImagePtr applyDarkEffect(const img::Image& image);
// The colour at alpha 0.6 over the picture blurred by 10 points and turned grey.
img::ImagePtr applyTintEffectWithColor(const img::Image& image, const img::Color& color);

// Radius in points. The blurred picture is drawn over the picture (through the mask when one is
// given) and the tint over both. A saturation change is only seen together with a blur.
// Null for a picture under 1 point a side, without pixels, or with a mask without pixels.
img::ImagePtr applyBlurWithRadius(const img::Image& image, double radius, std::optional<img::Color> tintColor,
                                  double saturationDeltaFactor, const img::ImagePtr& maskImage);

// Box kernel size of the three-pass blur that stands in for a Gaussian of that radius in pixels.
int boxKernelSizeForRadius(double radiusInPixels);

}  // namespace pellix
