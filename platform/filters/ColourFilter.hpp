#pragma once
#include "platform/filters/Filter.hpp"

namespace pellix::filters {

// A single-input filter that changes each pixel's colour on its own. It sends its input on with
// its step pending, so a run of colour filters is computed in one pass when the pixels are read.
class ColourFilter : public Filter {
public:
    ColourFilter() : Filter(1) {}

protected:
    // The step with the present parameters; none when they leave every colour as it is.
    virtual ColourStagePtr stage() const = 0;

    FramebufferPtr render(const std::vector<FramebufferPtr>& inputs) override;
    void renderInto(const std::vector<FramebufferPtr>&, Framebuffer&) override {}
};

// A parameter as set from outside: a value that is not a number leaves the old one, any other is
// kept within the range.
float acceptedParameter(float value, float current, float lowest, float highest);

}  // namespace pellix::filters
