#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/filters/ProgramFilter.hpp"

namespace pellix {

// Brightens or darkens the picture by distance from a centre: each colour channel gains
// 0.8 × (inner + (outer − inner) × t), with t rising smoothly from 0 at `vignetteStart` pixels to 1
// at 1.8 × `vignetteEnd` × width pixels (distances in pixels of `imageSize`, the centre 0…1 of the
// picture with the origin top left). Alpha is kept; the colour is not used.
class JQVignetteFilter : public filters::ProgramFilter {
public:
    JQVignetteFilter();

    core::Point2D vignetteCenter() const { return vignetteCenter_; }
    void setVignetteCenter(core::Point2D center);
    std::array<float, 3> vignetteColor() const { return vignetteColor_; }
    void setVignetteColor(std::array<float, 3> color);
    double vignetteStart() const { return vignetteStart_; }
    void setVignetteStart(double start);
    double vignetteEnd() const { return vignetteEnd_; }
    void setVignetteEnd(double end);
    double innerBrightness() const { return innerBrightness_; }
    void setInnerBrightness(double brightness);
    double outerBrightness() const { return outerBrightness_; }
    void setOuterBrightness(double brightness);
    // The full picture's size in pixels; anything but 1 × 1 is reported on the console.
    core::Size2D imageSize() const { return imageSize_; }
    void setImageSize(core::Size2D size);

protected:
    // With no brightness change anywhere the input is the result.
    filters::FramebufferPtr render(const std::vector<filters::FramebufferPtr>& inputs) override;

private:
    // What a frame's rows need, worked out once per frame: the centre and the picture's size in
    // pixels, and the change of every colour channel in levels by squared distance from the centre
    // (entry i serves squared distances [i, i + 1) / `scale`; the last entry all beyond), made anew
    // only when its shape changes.
    struct Plan {
        double width = 1, height = 1, cx = 0, cy = 0;
        std::vector<std::int16_t> delta;
        // Per entry, the first entry after it whose change differs (one past the last entry when none).
        std::vector<std::int32_t> nextChange;
        std::array<double, 4> shape{};  // start, end in pixels, inner and outer brightness of the table
        double scale = 0;
    };
    void makePlan();
    void row(const filters::ProgramRow& row) const;

    core::Point2D vignetteCenter_;
    std::array<float, 3> vignetteColor_{};
    double vignetteStart_ = 0, vignetteEnd_ = 0, innerBrightness_ = 0, outerBrightness_ = 0;
    core::Size2D imageSize_;
    Plan plan_;
};

}  // namespace pellix
