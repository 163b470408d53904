#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AnimatedValue.hpp"
#include "platform/ui/LayerState.hpp"
#include "platform/ui/TimingFunction.hpp"

namespace pellix::ui {

// What a layer shows outside an animation's active time.
enum class FillMode { removed, forwards, backwards, both };

// A change of layer properties over time, added to a layer under a key. The layer's model values
// do not change; what the layer shows (its presentation) follows the animation while it runs.
class Animation {
public:
    virtual ~Animation() = default;

    // On a layer: the clock time the animation begins, 0 meaning when it is added. In a group:
    // seconds after the group begins.
    double beginTime = 0;
    double duration = 0.25;
    double repeatCount = 0;  // 0 and 1 both mean once
    bool autoreverses = false;
    FillMode fillMode = FillMode::removed;
    bool removedOnCompletion = true;
    TimingFunction timingFunction = TimingFunction::linear();
    // Called once when the animation ends (true) or is removed before its end (false).
    std::function<void(bool finished)> didStop;

    // Seconds from begin to end, repeats and reversals included.
    double activeDuration() const;
    // Applies the animation at `elapsed` seconds after it began.
    void apply(LayerState& state, double elapsed) const;

protected:
    // Applies the animation at a fraction of the change (after the timing function).
    virtual void applyFraction(LayerState& state, double fraction) const = 0;
};

// Animates one key path (see LayerState) between two values. A missing start is the value the
// layer shows when the animation applies; a missing end is start + `byValue`, else the model value.
class BasicAnimation : public Animation {
public:
    explicit BasicAnimation(std::string keyPath = {}) : keyPath(std::move(keyPath)) {}
    std::string keyPath;
    std::optional<AnimatedValue> fromValue, toValue, byValue;

protected:
    void applyFraction(LayerState& state, double fraction) const override;
};

// Runs several animations on one time line: each child's begin time counts from the group's start.
class AnimationGroup : public Animation {
public:
    std::vector<std::shared_ptr<Animation>> animations;

protected:
    void applyFraction(LayerState& state, double fraction) const override;
};

}  // namespace pellix::ui
