#pragma once
#include <memory>

#include <opencv2/core.hpp>

#include "platform/image/Image.hpp"
#include "platform/ui/Raster.hpp"

namespace pellix::ui {

class DisplayList;

// What the compositor keeps of a layer between frames, so unchanged content is not prepared again.
struct RenderCache {
    // The contents picture upright, and resampled to the pixel size it was last shown at.
    img::ImagePtr image;
    std::shared_ptr<const img::Bitmap> upright;
    bool opaque = false;  // the picture has no transparent pixel
    int preparedWidth = 0, preparedHeight = 0;
    std::shared_ptr<const img::Bitmap> prepared;

    // What a drawing layer drew, at the pixel size it was shown at, and whether it covers every
    // pixel of it (what lies beneath then need not be drawn).
    std::shared_ptr<const img::Bitmap> drawn;
    bool drawnOpaque = false;
    // The drawing before `drawn`: once nothing else holds it, its pixels take the next drawing
    // (a layer drawn every frame, as a playing movie is, then asks the system for no new memory).
    std::shared_ptr<const img::Bitmap> retired;
    // For a layer that shows a picture: the picture `drawn` was scaled from.
    std::shared_ptr<const img::Bitmap> drawnFrom;

    // A shadow cast from a path: its blurred mask, what it was made for and its offset from the
    // whole-pixel part of the layer's device origin.
    struct ShadowKey {
        double a = 0, b = 0, c = 0, d = 0, fracX = 0, fracY = 0;
        double x = 0, y = 0, width = 0, height = 0, radius = 0, offsetX = 0, offsetY = 0, sigma = 0;
        bool operator==(const ShadowKey&) const = default;
    } shadowKey;
    std::shared_ptr<const cv::Mat> shadow;
    int shadowX = 0, shadowY = 0;

    // A shadow cast from what the layer and its sublayers draw: the drawing it was blurred from,
    // over which device pixels and how far, and its blurred mask.
    std::shared_ptr<const DisplayList> castFrom;
    raster::IRect castRegion;
    double castSigma = 0;
    std::shared_ptr<const cv::Mat> castShadow;
};

}  // namespace pellix::ui
