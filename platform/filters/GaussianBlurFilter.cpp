#include "platform/filters/GaussianBlurFilter.hpp"

#include <algorithm>
#include <cmath>

#include "platform/filters/GaussianBlur.hpp"

namespace pellix::filters {

void GaussianBlurFilter::setBlurRadiusInPixels(double radius) {
    if (!std::isnan(radius)) radius_ = std::clamp(radius, 0.0, 200.0);
}

FramebufferPtr GaussianBlurFilter::render(const std::vector<FramebufferPtr>& inputs) {
    if (radius_ * inputs[0]->scale() <= 0) return inputs[0];
    return Filter::render(inputs);
}

void GaussianBlurFilter::renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) {
    gaussianBlur(inputs[0]->pixels(), output.writablePixels(), radius_ * inputs[0]->scale());
}

}  // namespace pellix::filters
