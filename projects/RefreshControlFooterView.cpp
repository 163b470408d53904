/*
 * Centres a small spinner in the footer and switches it on and off together with the busy flag.
 * The spinner starts hidden, matching the flag's initial false.
 */
#include "projects/RefreshControlFooterView.hpp"

#include <algorithm>

namespace pellix {

namespace refresh_footer {
constexpr double spinnerSide = 30;
}

RefreshControlFooterView::RefreshControlFooterView(core::Rect2D frame)
    : ui::View(frame),
      viewActivity_(std::make_shared<ui::View>()),
      indicator_(std::make_shared<ui::ActivityIndicatorView>()) {
    setBackgroundColor(ui::Color::clear());
    indicator_->color = ui::Color::black().withAlpha(0.2);
    indicator_->setTag(activityTag);
    indicator_->setHidden(true);
    viewActivity_->addSubview(indicator_);
    addSubview(viewActivity_);
}

void RefreshControlFooterView::startAnimate() {
    isAnimatingFinal_ = true;
    indicator_->setHidden(false);
    indicator_->startAnimating();
}

void RefreshControlFooterView::stopAnimate() {
    isAnimatingFinal_ = false;
    indicator_->stopAnimating();
    indicator_->setHidden(true);
}

void RefreshControlFooterView::layoutSubviews() {
    const core::Size2D size = bounds().size;
    // The side shrinks with a footer smaller than the spinner, so the spinner never spills over. A
    // footer of 100 by 50 gives a side of 30 at (35, 10).
    const double side = std::min({refresh_footer::spinnerSide, size.width, size.height});
    viewActivity_->setFrame({{(size.width - side) / 2, (size.height - side) / 2}, {side, side}});
    indicator_->setFrame(viewActivity_->bounds());
}

}  // namespace pellix
