#include "platform/ui/TimingFunction.hpp"

#include <algorithm>
#include <cmath>

namespace pellix::ui {

TimingFunction TimingFunction::controlPoints(double x1, double y1, double x2, double y2) {
    TimingFunction f;
    f.x1_ = std::clamp(x1, 0.0, 1.0);
    f.y1_ = y1;
    f.x2_ = std::clamp(x2, 0.0, 1.0);
    f.y2_ = y2;
    return f;
}

TimingFunction TimingFunction::spring(double dampingRatio, double initialVelocity, double duration) {
    TimingFunction f;
    f.kind_ = Kind::spring;
    f.damping_ = std::max(dampingRatio, 0.01);
    f.velocity_ = initialVelocity;
    f.duration_ = duration > 0 ? duration : 1;
    return f;
}

double TimingFunction::evaluate(double progress) const {
    if (progress <= 0) return 0;
    if (progress >= 1) return 1;
    return kind_ == Kind::spring ? springValue(progress) : bezier(progress);
}

double TimingFunction::bezier(double p) const {
    if (x1_ == y1_ && x2_ == y2_) return p;  // a straight line
    // x(t) and y(t) of the cubic with end points (0, 0) and (1, 1); solve x(t) = p for t.
    auto curve = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    auto slope = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
    };
    double t = p;
    for (int i = 0; i < 8; ++i) {
        const double x = curve(x1_, x2_, t) - p;
        const double d = slope(x1_, x2_, t);
        if (std::abs(x) < 1e-10) return curve(y1_, y2_, t);
        if (std::abs(d) < 1e-6) break;
        t = std::clamp(t - x / d, 0.0, 1.0);
    }
    double lo = 0, hi = 1;
    t = p;
    for (int i = 0; i < 40; ++i) {
        const double x = curve(x1_, x2_, t);
        if (std::abs(x - p) < 1e-10) break;
        (x < p ? lo : hi) = t;
        t = (lo + hi) / 2;
    }
    return curve(y1_, y2_, t);
}

double TimingFunction::springValue(double p) const {
    // Displacement y from the end value, y(0) = −1, y'(0) = velocity, with the stiffness chosen so
    // the motion has decayed to a thousandth of the change when the duration ends.
    const double t = p * duration_;
    const double z = damping_;
    const double v = velocity_;
    if (z < 1) {
        const double w0 = std::log(1000.0) / (z * duration_);
        const double wd = w0 * std::sqrt(1 - z * z);
        const double a = -1, b = (v + z * w0 * a) / wd;
        return 1 + std::exp(-z * w0 * t) * (a * std::cos(wd * t) + b * std::sin(wd * t));
    }
    const double w0 = 9.23 / duration_;
    return 1 + (-1 + (v - w0) * t) * std::exp(-w0 * t);
}

}  // namespace pellix::ui
