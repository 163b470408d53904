#pragma once

#include "platform/ui/TwoFingerGestureRecognizer.hpp"

namespace pellix::ui {

// Recognises two fingers moving apart or together: the scale is their distance over the distance
// when they came down (writable, to read changes step by step).
class PinchGestureRecognizer : public TwoFingerGestureRecognizer {
public:
    double scale() const { return scale_; }
    void setScale(double scale);
    double velocity() const { return velocity_; }  // scale per second

protected:
    void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
    void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
    void reset() override;

private:
    double spread() const;
    double base_ = 0, scale_ = 1, velocity_ = 0, lastTime_ = 0;
};

}  // namespace pellix::ui
