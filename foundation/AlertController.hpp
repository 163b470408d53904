#pragma once
#include "platform/ui/AlertController.hpp"

namespace pellix {

// An alert whose coloured parts all take one colour and whose blur is dark, restyled after every
// layout pass; the home screen's project sheet uses it.
class AlertController : public ui::AlertController {
public:
    using ui::AlertController::AlertController;

    // Its parts are dark, so it takes the dark style's light text.
    void loadView() override;

    const ui::Color& buttonBackgroundColor() const { return buttonBackgroundColor_; }
    // Marks the view for layout, where the new colour is applied.
    void setButtonBackgroundColor(const ui::Color& color);

    void viewDidLayoutSubviews() override;

private:
    void restyle(ui::View& view);
    ui::Color buttonBackgroundColor_{44 / 255.0, 47 / 255.0, 44 / 255.0, 1};
};

// The view itself when it is a visual-effect view, else the first found in its subviews in order,
// each searched depth first; none when there is none.
ui::VisualEffectView* searchVisualEffectsSubview(ui::View& view);
// Leaves the view as it is.
void actionSheetBtnColorChange(ui::View& view);

}  // namespace pellix
