/*
 * Gives each blur style its tint and builds the view on a BackdropLayer, which the static casts in
 * the header rely on.
 */
#include "platform/ui/VisualEffectView.hpp"

namespace pellix::ui {

Color BackdropLayer::tint() const {
    switch (style_) {
        case BlurStyle::extraLight: return Color::gray(0.97, 0.6);
        case BlurStyle::light: return Color::gray(1, 0.3);
        case BlurStyle::dark: return Color::gray(0.11, 0.73);
        case BlurStyle::regular: return Color::gray(0.98, 0.4);
        case BlurStyle::prominent: return Color::gray(0.98, 0.7);
    }
    // Reached only by a value outside the enumerators, since each has a case above.
    return Color::clear();
}

VisualEffectView::VisualEffectView(BlurStyle style, core::Rect2D frame)
    : View(frame, std::make_shared<BackdropLayer>(style)), content_(std::make_shared<View>(bounds())) {
    content_->setLayoutRule([](const View& superview) { return superview.bounds(); });
    addSubview(content_);
}

}  // namespace pellix::ui
