#pragma once
#include "platform/filters/Filter.hpp"

namespace pellix::filters {

// Input 0 moved towards input 1 by the mix: 0 … 1, 0 giving input 0, 1 input 1.
class DissolveBlendFilter : public Filter {
public:
    DissolveBlendFilter() : Filter(2) {}
    float mix() const { return mix_; }
    void setMix(float value);

protected:
    // Input 0 mixed with itself seen through colour steps that act per channel is itself such a
    // step: it is left pending, costing no pass of its own.
    FramebufferPtr render(const std::vector<FramebufferPtr>& inputs) override;
    void renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) override;

private:
    float mix_ = 0.5f;
};

}  // namespace pellix::filters
