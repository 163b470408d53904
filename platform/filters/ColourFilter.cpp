/*
 * Attaches the current colour step to the input as deferred work, and bounds parameter values.
 */
#include "platform/filters/ColourFilter.hpp"

#include <algorithm>
#include <cmath>

namespace pellix::filters {

FramebufferPtr ColourFilter::render(const std::vector<FramebufferPtr>& inputs) {
    auto step = stage();
    if (!step) return inputs[0];
    return Framebuffer::deferred(inputs[0], {std::move(step)});
}

float acceptedParameter(float value, float current, float lowest, float highest) {
    // `std::clamp` would return NaN unchanged, since comparisons with it are false.
    if (std::isnan(value)) return current;
    return std::clamp(value, lowest, highest);
}

}  // namespace pellix::filters
