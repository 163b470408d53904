#pragma once
#include <memory>

#include "foundation/Tune.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/Slider.hpp"

namespace pellix {

// The menu's side of the second slider: hiding its buttons while a slider is held, passing the
// value on to the editor, and the tune the slider drives (the second tune of the active entry).
class ExtendedMenubarDelegate {
public:
    virtual ~ExtendedMenubarDelegate() = default;
    virtual void extendedSliderTouchUp() = 0;
    virtual void extendedSliderTouchDown() = 0;
    virtual void extendedSliderValueChanged() = 0;
    virtual TunePtr extendedSliderTune() = 0;
};

// A second, upright slider with a title: its minimum at the bottom, it drives the delegate's tune
// and reports every move. While the finger is on it a round label beside the thumb shows the
// tune's slider position as a whole number, fading in on touch-down and out on touch-up.
class ExtendedMenuBar : public ui::View {
public:
    static constexpr double labelFadeSeconds = 0.2;

    // The bar as its interface description builds it.
    static std::shared_ptr<ExtendedMenuBar> loadFromNib(core::Rect2D frame);

    ui::Label& sliderValueLabel() const { return *sliderValueLabel_; }
    // How far the value label stands above its place at the bottom of the slider's travel.
    double sliderValueLabelTopConstraint() const { return labelTopConstant_; }
    ui::Slider& slider() const { return *slider_; }
    ui::Label& titleLabel() const { return *titleLabel_; }
    ui::View& sliderContainerView() const { return *sliderContainerView_; }
    std::weak_ptr<ExtendedMenubarDelegate> delegate;

    // The delegate's tune; none without a delegate or when it has none.
    TunePtr tune() const;

    // Shows the tune's slider position and moves the label to the thumb's height (layouts keep it
    // there when the bar's size changes).
    virtual void updateValueLabel();
    virtual void sliderValueChange(ui::Slider& slider);
    virtual void sliderTouchUp(ui::Slider& slider);
    virtual void sliderTouchDown(ui::Slider& slider);

    void layoutSubviews() override;

    // The same as loadFromNib.
    explicit ExtendedMenuBar(core::Rect2D frame = {});

private:
    void wireSlider();
    // The label's place beside the thumb for the slider's value and the current sizes.
    void placeValueLabel();

    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::View> sliderContainerView_;
    std::shared_ptr<ui::Slider> slider_;
    std::shared_ptr<ui::Label> sliderValueLabel_;
    double labelTopConstant_ = 0;
};

}  // namespace pellix
