#pragma once
#include <map>
#include <optional>

#include "platform/ui/Control.hpp"

namespace pellix::ui {

// A value between a minimum and a maximum, chosen by dragging a thumb along a track. Sends value
// changed while dragging (or once at the end when not continuous).
class Slider : public Control {
public:
    explicit Slider(core::Rect2D frame = {});

    double value() const { return value_; }
    // Clamped to the range. A value that is not a number changes nothing, here and for the limits.
    void setValue(double value);
    double minimumValue() const { return minimum_; }
    void setMinimumValue(double minimum);
    double maximumValue() const { return maximum_; }
    void setMaximumValue(double maximum);
    bool isContinuous = true;

    std::optional<Color> minimumTrackTintColor, maximumTrackTintColor, thumbTintColor;
    void setThumbImage(img::ImagePtr image, ControlState state);
    img::ImagePtr currentThumbImage() const;

    // The bar the thumb runs along, in the bounds' coordinates.
    virtual core::Rect2D trackRect(const core::Rect2D& bounds) const;
    virtual core::Rect2D thumbRect(const core::Rect2D& bounds, const core::Rect2D& track, double value) const;

    bool drawsContent() const override { return true; }
    void draw(GraphicsContext& context, const core::Rect2D& rect) const override;

    bool beginTracking(const Touch& touch, const TouchEvent* event) override;
    bool continueTracking(const Touch& touch, const TouchEvent* event) override;
    void endTracking(const Touch* touch, const TouchEvent* event) override;

protected:
    void stateDidChange() override { setNeedsDisplay(); }

private:
    double valueForThumbCentre(double x) const;

    double value_ = 0, minimum_ = 0, maximum_ = 1;
    double grabOffset_ = 0, valueAtStart_ = 0;
    std::map<unsigned, img::ImagePtr> thumbImages_;
};

}  // namespace pellix::ui
