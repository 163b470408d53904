#pragma once
#include "platform/filters/Filter.hpp"

namespace pellix::filters {

// Thin white edges on black (opaque): the picture's luminance blurred by a Gaussian of
// `blurRadiusInPixels`, its gradients, and the edges where the gradient's strength (Sobel, on
// 0…1 levels) is a local maximum above `upperThreshold`, with weaker ones above
// `lowerThreshold` that join them. Defaults 2, 0.4 and 0.1.
class CannyEdgeDetectionFilter : public Filter {
public:
    CannyEdgeDetectionFilter() : Filter(1) {}
    float blurRadiusInPixels = 2, upperThreshold = 0.4f, lowerThreshold = 0.1f;

protected:
    void renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) override;
};

}  // namespace pellix::filters
