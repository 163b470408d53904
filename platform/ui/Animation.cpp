/*
 * Turns elapsed time into a fraction of a change and writes the resulting values into a
 * LayerState. apply handles the time line (fill, repeats, reversal, timing function) and passes
 * the eased fraction to applyFraction. A basic animation then sets one key path, while a group
 * turns the fraction back into seconds and calls apply on its children.
 */
#include "platform/ui/Animation.hpp"

#include <cmath>

namespace pellix::ui {

// Repeat counts below 1 play once. A duration of 0.25 repeated 3 times with reversal lasts 0.25 *
// 3 * 2 = 1.5 seconds.
double Animation::activeDuration() const {
    if (duration <= 0) return 0;
    return duration * std::max(repeatCount, 1.0) * (autoreverses ? 2 : 1);
}

void Animation::apply(LayerState& state, double elapsed) const {
    const bool fillsBefore = fillMode == FillMode::backwards || fillMode == FillMode::both;
    const bool fillsAfter = fillMode == FillMode::forwards || fillMode == FillMode::both;
    if (elapsed < 0) {
        if (fillsBefore) applyFraction(state, timingFunction.evaluate(0));
        return;
    }
    const double active = activeDuration();
    if (elapsed >= active) {
        if (!fillsAfter) return;
        // Where the last cycle stops: a partial last repeat stops part way.
        const double cycles = active > 0 ? active / duration : 1;
        // Without reversal, 2.5 repeats leave 0.5, the point where the last one stops. Whole
        // repeats leave 0, which here means a finished cycle: the end value, or the start again
        // after a reversal.
        double progress = cycles - std::floor(cycles);
        if (progress == 0) progress = autoreverses ? 0 : 1;
        applyFraction(state, timingFunction.evaluate(progress));
        return;
    }
    const double cycle = duration * (autoreverses ? 2 : 1);
    // Duration is above zero here, since otherwise elapsed would have reached active. Progress
    // runs to 2 when reversing and is folded back: 1.5 seconds into a 1 second change gives 1.5,
    // then 0.5. Folding before the timing function makes the way back retrace the same curve.
    double progress = std::fmod(elapsed, cycle) / duration;
    if (progress > 1) progress = 2 - progress;
    applyFraction(state, timingFunction.evaluate(progress));
}

// An explicit end wins over byValue. With neither start nor current value there is nothing to
// blend, and the state stays untouched.
void BasicAnimation::applyFraction(LayerState& state, double fraction) const {
    const std::optional<AnimatedValue> current = state.value(keyPath);
    const std::optional<AnimatedValue> from = fromValue ? fromValue : current;
    if (!from) return;
    std::optional<AnimatedValue> to = toValue;
    if (!to) to = byValue ? addValues(*from, *byValue) : current;
    if (!to) return;
    state.setValue(keyPath, interpolate(*from, *to, fraction));
}

void AnimationGroup::applyFraction(LayerState& state, double fraction) const {
    // The group's timing function has already shaped fraction, so it bends time for the children
    // too. Halfway through a 2 second group, a child beginning at 0.25 is at 0.75. Children apply
    // in list order, so a later one overwrites an earlier one on the same key path.
    const double time = fraction * duration;
    for (const auto& child : animations)
        if (child) child->apply(state, time - child->beginTime);
}

}  // namespace pellix::ui
