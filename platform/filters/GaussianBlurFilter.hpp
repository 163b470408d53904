#pragma once
#include "platform/filters/Filter.hpp"

namespace pellix::filters {

// A Gaussian blur whose radius is the standard deviation in pixels of the picture (0 … 200; up to
// 70 in use), scaled down with a preview so that it looks the same there.
class GaussianBlurFilter : public Filter {
public:
    double blurRadiusInPixels() const { return radius_; }
    void setBlurRadiusInPixels(double radius);

protected:
    FramebufferPtr render(const std::vector<FramebufferPtr>& inputs) override;
    void renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) override;

private:
    double radius_ = 2;
    // What the current output was made of: a frame sent again unchanged (a preview while only
    // later steps of a chain change) is not blurred anew.
    std::weak_ptr<Framebuffer> lastInput_;
    std::uint64_t lastVersion_ = 0;
    double lastSigma_ = 0;
};

}  // namespace pellix::filters
