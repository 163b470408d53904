/*
 * Places a loading spinner in a cell's content view and later finds it again by tag, so a cell
 * need not keep a pointer to it. `install` comes first and gives it the full bounds; the reduced
 * size comes from `layout`.
 */
#include "foundation/CellActivityIndicator.hpp"

namespace pellix {

std::shared_ptr<ui::ActivityIndicatorView> CellActivityIndicator::install(ui::View& contentView, ui::Color colour) {
    auto indicator = std::make_shared<ui::ActivityIndicatorView>(contentView.bounds());
    indicator->color = colour;
    indicator->setTag(tag);
    indicator->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    indicator->setHidden(true);
    contentView.insertSubview(indicator, 0);
    return indicator;
}

void CellActivityIndicator::layout(ui::ActivityIndicatorView& indicator, const core::Rect2D& bounds) {
    // The scale left by an earlier layout is cleared before the frame is set, so it cannot affect
    // the new frame. Bounds of 100 by 50 end up drawn at 60 by 30.
    indicator.setTransform(core::Affine::identity());
    indicator.setFrame(bounds);
    indicator.setTransform(core::Affine::scale(scale, scale));
}

void CellActivityIndicator::show(ui::View& view, bool shown) {
    // The cast also turns a missing view, or another kind of view with this tag, into null, and
    // the call then does nothing.
    auto* indicator = dynamic_cast<ui::ActivityIndicatorView*>(view.viewWithTag(tag));
    if (!indicator) return;
    if (shown) {
        indicator->setHidden(false);
        indicator->startAnimating();
    } else {
        indicator->stopAnimating();
        indicator->setHidden(true);
    }
}

bool CellActivityIndicator::isShown(ui::View& view) {
    auto* indicator = dynamic_cast<ui::ActivityIndicatorView*>(view.viewWithTag(tag));
    return indicator && !indicator->isHidden() && indicator->isAnimating();
}

}  // namespace pellix
