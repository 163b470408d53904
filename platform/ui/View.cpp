#include "platform/ui/View.hpp"

#include <algorithm>
#include <cmath>

#include "platform/image/Bitmap.hpp"

namespace pellix::ui {

View::View(core::Rect2D frame) : frame_(frame) {}

void View::addSubview(const std::shared_ptr<View>& view) {
    if (!view || view.get() == this) return;
    view->removeFromSuperview();
    view->superview_ = this;
    subviews_.push_back(view);
}

void View::removeFromSuperview() {
    if (!superview_) return;
    auto& siblings = superview_->subviews_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [&](const auto& v) { return v.get() == this; }),
                   siblings.end());
    superview_ = nullptr;
}

void View::drawContent(img::Bitmap& target, double scale) const {
    if (!backgroundColor || backgroundColor->alpha <= 0) return;
    const Color& c = *backgroundColor;
    const double a = c.alpha * alpha;
    const cv::Scalar premultiplied(c.blue * a * 255, c.green * a * 255, c.red * a * 255, a * 255);
    if (a >= 1) {
        target.mat().setTo(premultiplied);
        return;
    }
    // Source-over of a uniform colour.
    for (int y = 0; y < target.height(); ++y) {
        std::uint8_t* p = target.row(y);
        for (int x = 0; x < target.width(); ++x, p += 4)
            for (int k = 0; k < 4; ++k)
                p[k] = static_cast<std::uint8_t>(std::lround(premultiplied[k] + p[k] * (1 - a)));
    }
}

}  // namespace pellix::ui
