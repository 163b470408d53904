/*
 * Starts a chain from a still picture. `make` stores it upright, and `processImage` asks the
 * targets for their demand and delivers either the full frame or a reduced copy. `filtered` wraps
 * this into one call with a temporary source.
 */
#include "platform/filters/PictureSource.hpp"

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/core/Fatal.hpp"
#include "platform/filters/ProcessingQueue.hpp"

namespace pellix::filters {

std::shared_ptr<PictureSource> PictureSource::make(const img::ImagePtr& picture) {
    if (!picture || !picture->pixels() || picture->pixels()->empty()) return nullptr;
    auto source = std::shared_ptr<PictureSource>(new PictureSource());
    if (picture->orientation() == img::Orientation::up)
        source->full_ = Framebuffer::wrap(*picture->pixels(), picture->pixels());
    else {
        auto upright = std::make_shared<const img::Bitmap>(picture->uprightBitmap());
        source->full_ = Framebuffer::wrap(*upright, upright);
    }
    return source;
}

FramebufferPtr PictureSource::frameFor(const FrameDemand& demand) {
    const double scale = demand.scaleFor(full_->size());
    const int width = std::max(1, static_cast<int>(std::lround(full_->width() * scale)));
    // At least one pixel: a 10000 x 10 picture at scale 0.04 would otherwise round to a height of
    // 0.
    const int height = std::max(1, static_cast<int>(std::lround(full_->height() * scale)));
    if (scale >= 1 || (width == full_->width() && height == full_->height())) return full_;
    // The size alone decides whether the preview can be reused, since `full_` is not replaced
    // after `make`. A new size gets a new buffer, because `current_` may still hold the old one.
    if (!preview_ || preview_->width() != width || preview_->height() != height) {
        auto preview = Framebuffer::make(width, height, scale);
        cv::resize(full_->pixels().mat(), preview->writablePixels().mat(), {width, height}, 0, 0, cv::INTER_AREA);
        preview_ = preview;
    }
    return preview_;
}

void PictureSource::processImage() {
    ProcessingQueue::runSynchronously([this] { deliver(frameFor(outputDemand())); });
}

img::ImagePtr PictureSource::filtered(const img::ImagePtr& picture, const std::shared_ptr<Input>& entry, Output& exit) {
    auto source = make(picture);
    if (!source) return nullptr;
    source->addTarget(entry);
    // Has to come before the run: `Output` reads the request when working out its demand and
    // clears it on delivery.
    exit.useNextFrameForImageCapture();
    source->processImage();
    img::ImagePtr result = exit.imageFromCurrentFramebuffer(img::Orientation::up);
    if (!result) core::fatal("PictureSource::filtered: the exit gave no picture; it is not fed from the entry");
    return result;
}

}  // namespace pellix::filters
