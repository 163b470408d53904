#pragma once

#include "platform/ui/TwoFingerGestureRecognizer.hpp"

namespace pellix::ui {

// Recognises two fingers turning: the rotation in radians (clockwise on screen is positive) since
// they came down (writable).
class RotationGestureRecognizer : public TwoFingerGestureRecognizer {
public:
    double rotation() const { return rotation_; }
    void setRotation(double radians);
    double velocity() const { return velocity_; }  // radians per second

protected:
    void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
    void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
    void reset() override;

private:
    double angle() const;
    double lastAngle_ = 0, rotation_ = 0, velocity_ = 0, lastTime_ = 0;
};

}  // namespace pellix::ui
