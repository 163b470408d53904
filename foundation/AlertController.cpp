/*
 * Recolours an alert by walking its whole view tree after each layout pass. The setter only stores
 * the colour and requests a layout, so viewDidLayoutSubviews is the one place where the colour
 * reaches the views.
 */
#include "foundation/AlertController.hpp"

namespace pellix {

void AlertController::setButtonBackgroundColor(const ui::Color& color) {
    buttonBackgroundColor_ = color;
    // Before loading there is nothing to restyle; the stored colour is picked up by the first
    // layout pass.
    if (isViewLoaded()) view().setNeedsLayout();
}

void AlertController::loadView() {
    overrideUserInterfaceStyle = ui::UserInterfaceStyle::dark;
    ui::AlertController::loadView();
}

void AlertController::viewDidLayoutSubviews() {
    ui::AlertController::viewDidLayoutSubviews();
    restyle(view());
    if (auto* popover = popoverPresentationController()) popover->backgroundColor = buttonBackgroundColor_;
}

// The view before its subviews, depth first.
void AlertController::restyle(ui::View& view) {
    if (auto* effect = dynamic_cast<ui::VisualEffectView*>(&view)) {
        effect->setStyle(ui::BlurStyle::dark);
        effect->setBackgroundColor(buttonBackgroundColor_);
    } else if (const auto background = view.backgroundColor(); background && *background != ui::Color::clear()) {
        // Views with no background or a clear one are left alone, so they do not become opaque
        // blocks over the content.
        view.setBackgroundColor(buttonBackgroundColor_);
    }
    for (const auto& subview : view.subviews()) restyle(*subview);
}

ui::VisualEffectView* searchVisualEffectsSubview(ui::View& view) {
    if (auto* effect = dynamic_cast<ui::VisualEffectView*>(&view)) return effect;
    for (const auto& subview : view.subviews())
        if (auto* found = searchVisualEffectsSubview(*subview)) return found;
    return nullptr;
}

void actionSheetBtnColorChange(ui::View&) {}

}  // namespace pellix
