#pragma once

namespace pellix::ui {

// How an animation's progress (0…1 of its duration) maps to the fraction of the change shown:
// a cubic Bézier curve from (0, 0) to (1, 1), or a damped spring that may overshoot.
class TimingFunction {
public:
    static TimingFunction linear() { return controlPoints(0, 0, 1, 1); }
    static TimingFunction easeIn() { return controlPoints(0.42, 0, 1, 1); }
    static TimingFunction easeOut() { return controlPoints(0, 0, 0.58, 1); }
    static TimingFunction easeInEaseOut() { return controlPoints(0.42, 0, 0.58, 1); }
    static TimingFunction controlPoints(double x1, double y1, double x2, double y2);
    // A spring that settles on the end value within `duration` seconds. `dampingRatio` 1 does not
    // overshoot, smaller values oscillate; `initialVelocity` is in whole changes per second.
    static TimingFunction spring(double dampingRatio, double initialVelocity, double duration);

    double evaluate(double progress) const;

private:
    enum class Kind { bezier, spring };
    double bezier(double progress) const;
    double springValue(double progress) const;

    Kind kind_ = Kind::bezier;
    double x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
    double damping_ = 1, velocity_ = 0, duration_ = 1;
};

}  // namespace pellix::ui
