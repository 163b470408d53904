/*
 * Shows a picture through the layer's contents and, while a timer runs, puts animation frames
 * there instead. The picture is kept separately in image_, so it can come back when the animation
 * stops. The timer's presence is the animating state, and the frame is worked out from the clock,
 * not from a count of ticks.
 */
#include "platform/ui/ImageView.hpp"

#include <cmath>

#include "platform/core/Clock.hpp"
#include "platform/ui/Redraw.hpp"
#include "platform/ui/Timer.hpp"

namespace pellix::ui {
namespace {
ContentsGravity gravityOf(ContentMode mode) {
    switch (mode) {
        case ContentMode::scaleToFill: return ContentsGravity::resize;
        case ContentMode::scaleAspectFit: return ContentsGravity::resizeAspect;
        case ContentMode::scaleAspectFill: return ContentsGravity::resizeAspectFill;
        case ContentMode::center: return ContentsGravity::center;
        case ContentMode::top: return ContentsGravity::top;
        case ContentMode::bottom: return ContentsGravity::bottom;
        case ContentMode::left: return ContentsGravity::left;
        case ContentMode::right: return ContentsGravity::right;
        case ContentMode::topLeft: return ContentsGravity::topLeft;
        case ContentMode::topRight: return ContentsGravity::topRight;
        case ContentMode::bottomLeft: return ContentsGravity::bottomLeft;
        case ContentMode::bottomRight: return ContentsGravity::bottomRight;
    }
    // Reached only by a value outside the enumerators, since each of them has its case.
    return ContentsGravity::resize;
}
}  // namespace

// The image is copied into the second argument, not moved: arguments are evaluated in no fixed
// order, and a move could empty it before its size is read.
ImageView::ImageView(img::ImagePtr image)
    : ImageView(image ? core::Rect2D{{0, 0}, image->size()} : core::Rect2D{}, image) {}

ImageView::ImageView(core::Rect2D frame, img::ImagePtr image) : View(frame) {
    setUserInteractionEnabled(false);
    image_ = image;
    layer().setContents(std::move(image));
}

ImageView::~ImageView() { stopAnimating(); }

void ImageView::setImage(img::ImagePtr image) {
    image_ = image;
    // During an animation the new picture is only stored; stopAnimating puts it into the layer.
    if (!isAnimating()) layer().setContents(std::move(image));
    if (superview()) superview()->setNeedsLayout();
}

void ImageView::setAnimationImages(std::vector<img::ImagePtr> images) {
    // Frames are swapped only while stopped, because showFrameAt indexes the list. A running
    // animation starts again from the first new frame, or stays stopped if the new list is empty.
    const bool running = isAnimating();
    stopAnimating();
    animationImages_ = std::move(images);
    if (running) startAnimating();
}

void ImageView::startAnimating() {
    if (animationImages_.empty() || isAnimating()) return;
    const double frames = static_cast<double>(animationImages_.size());
    // Fifteen frames with no duration set take half a second, one tick every thirtieth.
    const double duration = animationDuration > 0 ? animationDuration : frames / 30;
    animationStart_ = core::Clock::current().now();
    // The timer captures this view only; the view ends the timer before it goes.
    timer_ = Timer::scheduled(duration / frames, true, [this](Timer&) { showFrameAt(core::Clock::current().now()); });
    // Shows frame 0 at once rather than after the first tick.
    showFrameAt(animationStart_);
}

void ImageView::stopAnimating() {
    if (!timer_) return;
    timer_->invalidate();
    timer_ = nullptr;
    layer().setContents(image_);
}

void ImageView::showFrameAt(double clockTime) {
    const auto count = static_cast<long long>(animationImages_.size());
    const double duration = animationDuration > 0 ? animationDuration : static_cast<double>(count) / 30;
    // A hair over the frame's start, so a timer that fires on the boundary shows the new frame.
    const auto index = static_cast<long long>(std::floor((clockTime - animationStart_) / duration * count + 1e-6));
    if (animationRepeatCount > 0 && index >= count * animationRepeatCount) {
        stopAnimating();
        return;
    }
    layer().setContents(animationImages_[static_cast<std::size_t>(index % count)]);
    Redraw::animateUntil(clockTime + duration / count);
}

void ImageView::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    layer().setContentsGravity(gravityOf(mode));
}

core::Size2D ImageView::sizeThatFits(core::Size2D) const {
    return image() ? image()->size() : core::Size2D{};
}

}  // namespace pellix::ui
