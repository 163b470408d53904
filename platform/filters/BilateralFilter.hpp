#pragma once
#include "platform/filters/Filter.hpp"

namespace pellix::filters {

// Smooths while keeping edges: each pixel becomes the mean of its nine nearest neighbours across,
// then down, weighed by a Gaussian and by how near their colours are to its own. A neighbour
// whose colour lies 1 / `distanceNormalizationFactor` or farther away (Euclidean, 0…1 channels)
// counts for nothing: the larger the factor, the more edges are kept. Default 8.
class BilateralFilter : public Filter {
public:
    BilateralFilter() : Filter(1) {}
    float distanceNormalizationFactor() const { return factor_; }
    // A value that is not a number, or not above 0, is ignored.
    void setDistanceNormalizationFactor(float factor);

protected:
    void renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) override;

private:
    float factor_ = 8;
};

}  // namespace pellix::filters
