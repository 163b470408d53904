#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/AnimatedValue.hpp"
#include "platform/ui/TimingFunction.hpp"

namespace pellix::ui {

class Layer;

// The animation block being run: views report their property changes to it, and it turns each
// into an animation of the layer from what is shown now to the new value.
class ViewAnimationBlock {
public:
    struct Completion;

    ViewAnimationBlock(double duration, double delay, TimingFunction timing, std::shared_ptr<Completion> completion);
    ~ViewAnimationBlock();
    ViewAnimationBlock(const ViewAnimationBlock&) = delete;
    ViewAnimationBlock& operator=(const ViewAnimationBlock&) = delete;

    // The innermost block running on this thread, or none (also inside performWithoutAnimation).
    static ViewAnimationBlock* current();
    // A scope in which changes do not animate.
    static void suppress(const std::function<void()>& changes);

    void record(Layer& layer, const std::string& keyPath, const AnimatedValue& from, const AnimatedValue& to);

    static std::shared_ptr<Completion> makeCompletion(std::function<void(bool)> handler);
    // Runs the handler once every animation made in the block has stopped; at once (on the next
    // main-queue turn) when the block animated nothing.
    static void close(const std::shared_ptr<Completion>& completion);

private:
    double duration_, delay_;
    TimingFunction timing_;
    std::shared_ptr<Completion> completion_;
    ViewAnimationBlock* outer_;
};

}  // namespace pellix::ui
