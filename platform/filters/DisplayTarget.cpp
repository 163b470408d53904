#include "platform/filters/DisplayTarget.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <immintrin.h>
#include <opencv2/imgproc.hpp>

#include "platform/core/Parallel.hpp"
#include "platform/filters/ProcessingQueue.hpp"

namespace pellix::filters {
namespace display_target {

// `count` pixels with their alpha bytes set; `from` and `to` may be one row.
void copyOpaque(const std::uint32_t* from, std::uint32_t* to, int count) {
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    int x = 0;
    for (; x + 4 <= count; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                         _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), opaque));
    for (; x < count; ++x) to[x] = from[x] | 0xff000000u;
}

}  // namespace display_target

struct DisplayTarget::Spares {
    std::mutex mutex;
    std::unique_ptr<img::Bitmap> bitmap;
};

std::shared_ptr<img::Bitmap> DisplayTarget::pictureToDrawInto(int width, int height) {
    if (!spares_) spares_ = std::make_shared<Spares>();
    std::unique_ptr<img::Bitmap> bitmap;
    {
        std::lock_guard lock(spares_->mutex);
        bitmap = std::move(spares_->bitmap);
    }
    if (!bitmap || bitmap->width() != width || bitmap->height() != height)
        bitmap = std::make_unique<img::Bitmap>(cv::Mat(height, width, CV_8UC4));
    // Comes back when the last holder of the shown picture lets it go, unless its pixels are
    // still shared by some other matrix.
    return std::shared_ptr<img::Bitmap>(bitmap.release(), [spares = spares_](img::Bitmap* returned) {
        std::unique_ptr<img::Bitmap> owned(returned);
        const cv::UMatData* shared = owned->mat().u;
        if (!shared || __atomic_load_n(&shared->refcount, __ATOMIC_ACQUIRE) != 1) return;
        std::lock_guard lock(spares->mutex);
        spares->bitmap = std::move(owned);
    });
}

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
        const std::shared_ptr<img::Bitmap> picture = pictureToDrawInto(width, height);
        cv::Mat& drawn = picture->mat();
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
                display_target::copyOpaque(from, to, shownWidth);
                for (int x = shownWidth; x < width; ++x) to[x] = to[shownWidth - 1];
            }
        });
        present(img::Image::make(std::shared_ptr<const img::Bitmap>(picture)));
    });
}

}  // namespace pellix::filters
