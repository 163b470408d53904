#include "platform/filters/DisplayTarget.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>

#include "platform/core/Parallel.hpp"
#include "platform/filters/ProcessingQueue.hpp"

namespace pellix::filters {

void DisplayTarget::setInputFramebuffer(FramebufferPtr framebuffer, int) { held_ = std::move(framebuffer); }

void DisplayTarget::setInputSize(core::Size2D size, int) {
    ProcessingQueue::runSynchronously([&] {
        const core::Size2D turned = swapsWidthAndHeight(rotation_) ? core::Size2D{size.height, size.width} : size;
        if (turned != inputImageSize_) inputImageSize_ = turned;
    });
}

core::Size2D DisplayTarget::sizeInPixels() const {
    return displaySize_.isEmpty() ? viewSizeInPixels() : displaySize_;
}

bool DisplayTarget::createDisplayFramebuffer() {
    const core::Size2D view = viewSizeInPixels();
    const double width = std::floor(view.width), height = std::floor(view.height);
    if (!(width > 0 && height > 0)) return false;
    displaySize_ = {width, height};
    return true;
}

void DisplayTarget::newFrameReady(int) {
    ProcessingQueue::runSynchronously([&] {
        FramebufferPtr frame = std::move(held_);  // unlocked when this run ends
        if (!frame) return;
        if (!hasDisplayFramebuffer() && !createDisplayFramebuffer()) return;
        const int width = static_cast<int>(displaySize_.width), height = static_cast<int>(displaySize_.height);
        const img::Bitmap& pixels = frame->pixels();
        // Texture coordinates are affine across the quad: u = u0 + du·sx + dv·sy with sx, sy the
        // display position (0 … 1, top left origin) and v measured from the frame's top row.
        const auto t = textureCoordinatesForRotation(rotation_);
        // Corners: t[0..1] bottom left, t[2..3] bottom right, t[4..5] top left, t[6..7] top right.
        const double u0 = t[4], v0 = t[5];
        const double uX = t[6] - t[4], vX = t[7] - t[5];
        const double uY = t[0] - t[4], vY = t[1] - t[5];
        const double fw = pixels.width(), fh = pixels.height();
        // Display pixel (x, y) → frame pixel, centres to centres.
        cv::Matx23d map(uX * fw / width, uY * fw / height, (u0 + uX * 0.5 / width + uY * 0.5 / height) * fw - 0.5,
                        vX * fh / width, vY * fh / height, (v0 + vX * 0.5 / width + vY * 0.5 / height) * fh - 0.5);
        cv::Mat drawn(height, width, CV_8UC4);
        // A frame of the display's own size (a preview made for it, up to a pixel of rounding) is
        // shown as it is.
        const int frameWidth = pixels.width(), frameHeight = pixels.height();
        const bool fits = std::abs(frameWidth - width) <= 1 && std::abs(frameHeight - height) <= 1 &&
                          rotation_ == Rotation::none;
        const bool shrinks = fw > width * 2 && fh > height * 2 && rotation_ == Rotation::none;
        if (shrinks) cv::resize(pixels.mat(), drawn, drawn.size(), 0, 0, cv::INTER_AREA);
        else if (rotation_ == Rotation::none && !fits)  // the same mapping, done faster
            cv::resize(pixels.mat(), drawn, drawn.size(), 0, 0, cv::INTER_LINEAR);
        else if (!fits)
            cv::warpAffine(pixels.mat(), drawn, map, drawn.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                           cv::BORDER_REPLICATE);
        // The display is opaque: what the frame leaves transparent shows black.
        const cv::Mat& shown = fits ? pixels.mat() : drawn;
        const int shownWidth = std::min(width, shown.cols);
        core::parallelFor(0, height, std::max(1, 16384 / width), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const auto* from = shown.ptr<std::uint32_t>(std::min(y, shown.rows - 1));
                auto* to = drawn.ptr<std::uint32_t>(y);
                for (int x = 0; x < shownWidth; ++x) to[x] = from[x] | 0xff000000u;
                for (int x = shownWidth; x < width; ++x) to[x] = to[shownWidth - 1];
            }
        });
        present(img::Image::make(img::Bitmap(drawn)));
    });
}

}  // namespace pellix::filters
