#include "foundation/ImageEffects.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "foundation/ImageKernels.hpp"

namespace pellix {
namespace {

// Rows are source channels and columns destination channels, in the bytes' memory order
// B, G, R, A; the grey axis weighs blue 0.0722, green 0.7152 and red 0.2126.
std::array<std::int16_t, 16> saturationMatrix(double s) {
    const double m[16] = {
        0.0722 + 0.9278 * s, 0.0722 - 0.0722 * s, 0.0722 - 0.0722 * s, 0,
        0.7152 - 0.7152 * s, 0.7152 + 0.2848 * s, 0.7152 - 0.7152 * s, 0,
        0.2126 - 0.2126 * s, 0.2126 - 0.2126 * s, 0.2126 + 0.7873 * s, 0,
        0,                   0,                   0,                   1,
    };
    std::array<std::int16_t, 16> fixed{};
    for (int i = 0; i < 16; ++i) fixed[i] = static_cast<std::int16_t>(std::lround(m[i] * 256));
    return fixed;
}

// A context of the picture's size at the screen's scale whose user space is flipped y-up, so
// stored pixels drawn into it come out upright.
img::DrawContext flippedContext(const img::Image& image) {
    img::DrawContext context(image.size(), 0, false);
    context.scaleBy(1, -1);
    context.translateBy(0, -image.size().height);
    return context;
}

}  // namespace

int boxKernelSizeForRadius(double radiusInPixels) {
    int n = static_cast<int>(std::floor(radiusInPixels * 3 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5));
    if (n % 2 == 0) ++n;
    return n;
}

img::ImagePtr applyBlurWithRadius(const img::Image& image, double radius, std::optional<img::Color> tintColor,
                                  double saturationDeltaFactor, const img::ImagePtr& maskImage) {
    const core::Size2D size = image.size();
    if (size.width < 1 || size.height < 1 || image.pixels()->empty()) return nullptr;
    if (maskImage && maskImage->pixels()->empty()) return nullptr;

    constexpr double epsilon = std::numeric_limits<float>::epsilon();
    const bool blurs = radius > epsilon;
    const bool saturates = std::abs(saturationDeltaFactor - 1) > epsilon;
    const core::Rect2D whole{{0, 0}, size};

    // The effect is drawn only with a blur, so a saturation change alone leaves no trace.
    img::Bitmap effect;
    if (blurs) {
        img::DrawContext input = flippedContext(image);
        input.drawBitmap(*image.pixels(), whole);
        img::DrawContext output = flippedContext(image);
        if (input.pixels().empty()) return nullptr;
        cv::Mat& in = input.pixels().mat();
        cv::Mat& out = output.pixels().mat();
        const int n = boxKernelSizeForRadius(radius * input.scale());
        boxConvolve(in, out, n);
        boxConvolve(out, in, n);
        boxConvolve(in, out, n);
        if (saturates) matrixMultiply(out, in, saturationMatrix(saturationDeltaFactor), 256);
        effect = saturates ? input.pixels() : output.pixels();
    }

    img::DrawContext result = flippedContext(image);
    result.drawBitmap(*image.pixels(), whole);
    if (blurs) {
        result.saveGState();
        if (maskImage) result.clipToMask(whole, *maskImage->pixels());
        result.drawBitmap(effect, whole);
        result.restoreGState();
    }
    if (tintColor) result.fill(whole, *tintColor);
    return std::move(result).makeImage();
}

img::ImagePtr applyLightEffect(const img::Image& image) {
    return applyBlurWithRadius(image, 30, img::Color::white(1.0, 0.3), 1.8, nullptr);
}

img::ImagePtr applyExtraLightEffect(const img::Image& image) {
    return applyBlurWithRadius(image, 20, img::Color::white(0.97, 0.82), 1.8, nullptr);
}

img::ImagePtr applyDarkEffect(const img::Image& image) {
    return applyBlurWithRadius(image, 20, img::Color::white(0.11, 0.73), 1.8, nullptr);
}

img::ImagePtr applyTintEffectWithColor(const img::Image& image, const img::Color& color) {
    return applyBlurWithRadius(image, 10, color.withAlpha(0.6), -1.0, nullptr);
}

}  // namespace pellix
