#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <opencv2/core.hpp>

#include "face/MaskEditingMetalView.hpp"
#include "foundation/ImageHelpers.hpp"
#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"
#include "render/RenderingResources.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

namespace pellix::test {

using ui::test::Finger;
using ui::test::pinch;

// A picture whose colour tells where each pixel lies: red grows to the right, green downwards.
inline img::ImagePtr positionPicture(int width, int height) {
    img::Bitmap pixels(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.row(y) + 4 * x;
            p[0] = 90;
            p[1] = static_cast<std::uint8_t>(255 * y / std::max(1, height - 1));
            p[2] = static_cast<std::uint8_t>(255 * x / std::max(1, width - 1));
            p[3] = 255;
        }
    return img::Image::make(std::move(pixels));
}

// An opaque black mask with a white rectangle given in fractions of the mask.
inline img::ImagePtr maskWithWhite(int width, int height, core::Rect2D white) {
    img::Bitmap pixels(width, height);
    pixels.mat().setTo(cv::Scalar(0, 0, 0, 255));
    const cv::Rect inside(static_cast<int>(white.minX() * width), static_cast<int>(white.minY() * height),
                          static_cast<int>(white.width() * width), static_cast<int>(white.height() * height));
    pixels.mat()(inside & cv::Rect(0, 0, width, height)).setTo(cv::Scalar::all(255));
    return img::Image::make(std::move(pixels));
}

// The red byte (a mask's value) at a fraction of the picture.
inline int greyAt(const img::Image& picture, double fx, double fy) {
    const img::Bitmap& b = *picture.pixels();
    const int x = std::clamp(static_cast<int>(fx * b.width()), 0, b.width() - 1);
    const int y = std::clamp(static_cast<int>(fy * b.height()), 0, b.height() - 1);
    return b.row(y)[4 * x + 2];
}

// Pixels whose bytes differ by more than the tolerance.
inline int differingPixels(const img::Bitmap& a, const img::Bitmap& b, int tolerance) {
    cv::Mat difference;
    cv::absdiff(a.mat(), b.mat(), difference);
    cv::Mat worst = difference.reshape(1, difference.rows * difference.cols);
    cv::reduce(worst, worst, 1, cv::REDUCE_MAX);
    return cv::countNonZero(worst > tolerance);
}

// A mask as the editor holds it: redrawn at 1024 × 1024.
inline img::Bitmap asEdited(const img::ImagePtr& mask) {
    return *resized(*mask, {double(MaskEditingMetalView::maskSide), double(MaskEditingMetalView::maskSide)}, 1)->pixels();
}

inline img::Bitmap readBack(const gpu::TexturePtr& texture) {
    return *RenderingResources::shared().imageFrom(texture)->pixels();
}

// The drawing surface alone in a window of the picture's size, laid out, with a brush of the given
// diameter working `offset` points above the finger.
struct SurfaceInWindow {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MaskEditingMetalView> surface;

    SurfaceInWindow(img::ImagePtr picture, img::ImagePtr first, img::ImagePtr second, float brush = 40,
                    float offset = 0) {
        const core::Size2D size = picture->size();
        window = ui::test::makeWindow(size.width, size.height);
        surface = std::make_shared<MaskEditingMetalView>(core::Rect2D{{0, 0}, size});
        surface->image = std::move(picture);
        surface->maskImage1 = std::move(first);
        surface->maskImage2 = std::move(second);
        surface->setDrawingMode(MaskDrawer::OperationType::draw);
        surface->brushSizeInPixel = brush;
        surface->offsetDistanceInPixel = offset;
        surface->offsetSizeInPixel = 10;
        surface->brushBorderSizeInPixel = 1;
        window->addSubview(surface);
        window->layoutIfNeeded();
        // Touches on the surface reach it as the canvas forwards them.
        for (auto recognizer : {std::shared_ptr<ui::GestureRecognizer>(std::make_shared<ui::PanGestureRecognizer>()),
                                std::shared_ptr<ui::GestureRecognizer>(std::make_shared<ui::TapGestureRecognizer>())}) {
            recognizer->addTarget(this, [s = surface.get()](ui::GestureRecognizer& g) { s->handlePan(g); });
            surface->addGestureRecognizer(recognizer);
        }
    }
    std::pair<img::ImagePtr, img::ImagePtr> masks() const { return surface->editedMasks(); }
    img::Bitmap shown() const { return readBack(surface->drawingLayer->presentedTexture()); }
};

}  // namespace pellix::test
