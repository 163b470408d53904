#pragma once
#include "platform/filters/Filter.hpp"

namespace pellix::filters {

// Sharpens (positive) or softens (negative) against the four nearest neighbours: −4 … 4,
// neutral 0.
class SharpenFilter : public Filter {
public:
    float sharpness() const { return sharpness_; }
    void setSharpness(float value);

protected:
    FramebufferPtr render(const std::vector<FramebufferPtr>& inputs) override;
    void renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) override;

private:
    float sharpness_ = 0;
};

}  // namespace pellix::filters
