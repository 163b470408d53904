#include "platform/ui/ImageView.hpp"

#include <cmath>

#include "platform/ui/Compositor.hpp"

namespace pellix::ui {

ImageView::ImageView(std::shared_ptr<img::Image> image) : View(), image(std::move(image)) {
    if (this->image) setFrame({{0, 0}, this->image->size()});
}

void ImageView::drawContent(img::Bitmap& target, double scale) const {
    View::drawContent(target, scale);
    if (!image || image->pixels()->empty()) return;
    const img::Bitmap upright = image->uprightBitmap();
    Compositor::drawBitmap(target, upright, 0, 0, target.width(), target.height(), alpha);
}

}  // namespace pellix::ui
