/*
 * Places button contents by hand: after the base layout, title and picture are sized to fit and
 * positioned from those measurements as one centred group. The feature button instead reshapes its
 * own frame, once.
 */
#include "foundation/LayoutButtons.hpp"

#include "platform/ui/Screen.hpp"

namespace pellix {

void TutorialButton::awakeFromNib() {
    Button::awakeFromNib();
    titleLabel().setTextAlignment(ui::TextAlignment::center);
}

void TutorialButton::layoutSubviews() {
    Button::layoutSubviews();
    ui::Label& title = titleLabel();
    ui::ImageView& image = imageView();
    title.sizeToFit();
    image.sizeToFit();
    const double tw = title.frame().size.width;
    const core::Size2D is = image.frame().size;
    const core::Size2D size = bounds().size;
    // In a width of 200, a title of 60 and a picture of 20 make a group of 85, so the title starts
    // at 57.5 and the picture at 122.5.
    const double group = this->image(ui::controlStateNormal) ? tw + is.width + 5 : tw;
    const double x0 = (size.width - group) * 0.5;
    title.setFrame({{x0, title.frame().origin.y}, {tw, title.frame().size.height}});
    image.setFrame({{x0 + tw + 5, (size.height - is.height) * 0.5}, is});
}

void ToolBarButton::awakeFromNib() {
    Button::awakeFromNib();
    titleLabel().setTextAlignment(ui::TextAlignment::center);
}

void ToolBarButton::layoutSubviews() {
    Button::layoutSubviews();
    ui::Label& title = titleLabel();
    ui::ImageView& image = imageView();
    title.sizeToFit();
    image.sizeToFit();
    const core::Size2D ts = title.frame().size, is = image.frame().size;
    const core::Size2D size = bounds().size;
    // An empty title adds no gap, which leaves the picture centred alone.
    const double gap = ts.width != 0 && ts.height != 0 ? 10 : 0;
    const double top = (size.height - (ts.height + is.height + gap)) * 0.5;
    image.setFrame({{(size.width - is.width) * 0.5, top}, is});
    title.setFrame({{0, top + is.height + gap}, {size.width, ts.height}});
}

void ZVRFeatureButton::layoutSubviews() {
    Button::layoutSubviews();
    if (boolViewAdjusted || ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::pad) return;
    // Set before resizing, so a layout pass caused by the new frame stops at the check above.
    boolViewAdjusted = true;
    adjustButtonRatio();
}

void ZVRFeatureButton::adjustButtonRatio() {
    const core::Point2D centre = center();
    const double width = frame().size.width;
    setFrame({frame().origin, {width, width * 7.0 / 15.0}});
    // Changing the height from a fixed origin moves the centre, so it is put back.
    setCenter(centre);
}

}  // namespace pellix
