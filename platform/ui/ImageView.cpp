#include "platform/ui/ImageView.hpp"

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
    return ContentsGravity::resize;
}
}  // namespace

ImageView::ImageView(img::ImagePtr image)
    : ImageView(image ? core::Rect2D{{0, 0}, image->size()} : core::Rect2D{}, image) {}

ImageView::ImageView(core::Rect2D frame, img::ImagePtr image) : View(frame) {
    setUserInteractionEnabled(false);
    layer().setContents(std::move(image));
}

void ImageView::setImage(img::ImagePtr image) {
    layer().setContents(std::move(image));
    if (superview()) superview()->setNeedsLayout();
}

void ImageView::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    layer().setContentsGravity(gravityOf(mode));
}

core::Size2D ImageView::sizeThatFits(core::Size2D) const {
    return image() ? image()->size() : core::Size2D{};
}

}  // namespace pellix::ui
