/*
 * Shows a titled upright slider that edits a tune belonging to the delegate, with a round value
 * label that rides beside the thumb and is visible only during a drag. Each slider event passes
 * through the tune: a change is written there, the label's text is read back from it, and the
 * delegate is told last. The label's position comes from the slider instead, as an offset that the
 * next layout pass applies.
 */
#include "editor/ExtendedMenuBar.hpp"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "editor/MenuColours.hpp"
#include "foundation/CustomSlider.hpp"

namespace pellix {
namespace {

constexpr double titleHeight = 22;
constexpr double labelSide = 28;
constexpr double sliderThickness = 30;

}  // namespace

ExtendedMenuBar::ExtendedMenuBar(core::Rect2D frame)
    : ui::View(frame),
      titleLabel_(std::make_shared<ui::Label>()),
      sliderContainerView_(std::make_shared<ui::View>()),
      slider_(std::make_shared<CustomSlider>()),
      sliderValueLabel_(std::make_shared<ui::Label>()) {
    // The interface description: a dark rounded backing, the title on top, the slider's travel
    // below it with the value label on its left.
    setBackgroundColor(ui::Color::black().withAlpha(0.35));
    layer().setCornerRadius(10);
    titleLabel_->setFont(ui::Font::systemFont(12, ui::FontWeight::bold));
    titleLabel_->setTextAlignment(ui::TextAlignment::center);
    titleLabel_->setTextColor(ui::Color::white());
    addSubview(titleLabel_);
    addSubview(sliderContainerView_);
    slider_->setMinimumValue(0);
    slider_->setMaximumValue(100);
    slider_->setValue(50);
    slider_->minimumTrackTintColor = kMenuAccentColour;
    slider_->maximumTrackTintColor = ui::Color::white().withAlpha(0.6);
    sliderContainerView_->addSubview(slider_);
    sliderValueLabel_->setFont(ui::Font::systemFont(11, ui::FontWeight::bold));
    sliderValueLabel_->setTextAlignment(ui::TextAlignment::center);
    sliderValueLabel_->setTextColor(ui::Color::white());
    sliderValueLabel_->setBackgroundColor(kMenuAccentColour);
    sliderContainerView_->addSubview(sliderValueLabel_);
    // Connecting the outlets hides the label and stands the slider up, its minimum at the bottom.
    sliderValueLabel_->setAlpha(0);
    slider_->setTransform(core::Affine::rotation(-std::numbers::pi / 2));
    wireSlider();
}

std::shared_ptr<ExtendedMenuBar> ExtendedMenuBar::loadFromNib(core::Rect2D frame) {
    return std::make_shared<ExtendedMenuBar>(frame);
}

void ExtendedMenuBar::wireSlider() {
    slider_->addTarget(this, ui::controlValueChanged, [this](ui::Control& c, const ui::TouchEvent*) {
        sliderValueChange(static_cast<ui::Slider&>(c));
    });
    slider_->addTarget(this, ui::controlTouchDown, [this](ui::Control& c, const ui::TouchEvent*) {
        sliderTouchDown(static_cast<ui::Slider&>(c));
    });
    // A touch taken away ends the drag as a lift does.
    slider_->addTarget(this, ui::controlTouchUpInside | ui::controlTouchUpOutside | ui::controlTouchCancel,
                       [this](ui::Control& c, const ui::TouchEvent*) { sliderTouchUp(static_cast<ui::Slider&>(c)); });
}

// Asked of the delegate each time rather than kept, so a switch to another tune takes effect at
// once; null when the delegate is gone.
TunePtr ExtendedMenuBar::tune() const {
    auto owner = delegate.lock();
    return owner ? owner->extendedSliderTune() : nullptr;
}

void ExtendedMenuBar::layoutSubviews() {
    const core::Rect2D b = bounds();
    titleLabel_->setFrame({{0, 0}, {b.width(), titleHeight}});
    // The height is held at zero or more for a bar lower than its title.
    sliderContainerView_->setFrame({{0, titleHeight}, {b.width(), std::max(0.0, b.height() - titleHeight)}});
    const core::Rect2D travel = sliderContainerView_->bounds();
    // Upright, the slider runs the container's height at the right of the label.
    slider_->setBounds({{0, 0}, {travel.height(), sliderThickness}});
    // Bounds and centre are set instead of the frame, because the slider is rotated and its length
    // runs along the height. In a container 60 wide the centre is at 39, so the slider covers 24
    // to 54 and leaves 6 at the right.
    slider_->setCenter({travel.width() - sliderThickness / 2 - 6, travel.midY()});
    sliderValueLabel_->setBounds({{0, 0}, {labelSide, labelSide}});
    placeValueLabel();
    sliderValueLabel_->setCenter({2 + labelSide / 2, travel.height() - labelSide / 2 + labelTopConstant_});
    sliderValueLabel_->layer().setCornerRadius(sliderValueLabel_->bounds().width() / 2);
    sliderValueLabel_->setClipsToBounds(true);
}

void ExtendedMenuBar::updateValueLabel() {
    // Without a tune or a finite value the label keeps its last text, but it is still placed.
    if (const TunePtr t = tune(); t && std::isfinite(t->sliderValue)) {
        char text[32];
        // Halves away from zero; no "-0".
        std::snprintf(text, sizeof text, "%.0f", std::round(t->sliderValue) + 0.0f);
        sliderValueLabel_->setText(text);
    }
    placeValueLabel();
    // The offset moves nothing by itself; layoutSubviews adds it to the label's centre.
    setNeedsLayout();
}

// Reads the heights of the container and the label, so layout must size both before calling this.
// An empty slider range counts as the minimum instead of dividing by zero.
void ExtendedMenuBar::placeValueLabel() {
    const float v = static_cast<float>(slider_->value());
    const float M = static_cast<float>(slider_->maximumValue()), m = static_cast<float>(slider_->minimumValue());
    const double Hc = sliderContainerView_->bounds().height(), Hl = sliderValueLabel_->bounds().height();
    // How far along its travel the thumb is, from the minimum.
    const float r = M > m ? (v - m) / (M - m) : 0;
    // The label travels the container's height less its own. With heights 200 and 28 and the thumb
    // at 75 of 0 to 100, the offset is -(150 - 21) = -129, which puts the centre at 200 - 14 - 129
    // = 57.
    labelTopConstant_ = -(Hc * r - Hl * r);
}

void ExtendedMenuBar::sliderValueChange(ui::Slider& slider) {
    const TunePtr t = tune();
    if (!t) return;
    // Stored before the label and the delegate are served, since the label's text is read from the
    // tune.
    t->sliderValue = static_cast<float>(slider.value());
    updateValueLabel();
    if (auto owner = delegate.lock()) owner->extendedSliderValueChanged();
}

void ExtendedMenuBar::sliderTouchDown(ui::Slider&) {
    updateValueLabel();
    // Set outright first, so the fade starts from hidden even if the label was still visible from
    // the previous drag.
    sliderValueLabel_->setAlpha(0);
    View::animate(labelFadeSeconds, [&] { sliderValueLabel_->setAlpha(1); });
}

void ExtendedMenuBar::sliderTouchUp(ui::Slider&) {
    updateValueLabel();
    sliderValueLabel_->setAlpha(1);
    View::animate(labelFadeSeconds, [&] { sliderValueLabel_->setAlpha(0); });
}

}  // namespace pellix
