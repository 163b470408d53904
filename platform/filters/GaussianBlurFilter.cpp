/*
 * Blurs a frame with sigma scaled to its size, handing the input itself back at sigma zero and the
 * previous output when nothing changed.
 */
#include "platform/filters/GaussianBlurFilter.hpp"

#include <algorithm>
#include <cmath>

#include "platform/filters/GaussianBlur.hpp"

namespace pellix::filters {

void GaussianBlurFilter::setBlurRadiusInPixels(double radius) {
    // NaN would pass through clamp, so it leaves the old radius standing.
    if (!std::isnan(radius)) radius_ = std::clamp(radius, 0.0, 200.0);
}

FramebufferPtr GaussianBlurFilter::render(const std::vector<FramebufferPtr>& inputs) {
    const FramebufferPtr& input = inputs[0];
    const double sigma = radius_ * input->scale();
    if (sigma <= 0) {
        // With no remembered input, the next non-zero sigma must render afresh.
        lastInput_.reset();
        return input;
    }
    // An expired weak pointer locks to null, so a new frame reusing the old address cannot match.
    if (current_ && lastInput_.lock() == input && lastVersion_ == input->version() && lastSigma_ == sigma)
        return current_;
    auto output = Filter::render(inputs);
    lastInput_ = input;
    lastVersion_ = input->version();
    lastSigma_ = sigma;
    return output;
}

void GaussianBlurFilter::renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) {
    gaussianBlur(inputs[0]->pixels(), output.writablePixels(), radius_ * inputs[0]->scale());
}

}  // namespace pellix::filters
