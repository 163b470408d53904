#pragma once
#include <array>

#include "platform/filters/DisplayTarget.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

// Shows the live output of a filter chain: the chain's last target. Each frame is drawn over the
// whole view (stretched, turned by the input rotation) at the pixel size the view had when its
// display frame was made, and appears in the view's layer on the main queue.
class ZVRFxlaneView : public ui::View, public filters::DisplayTarget {
public:
    explicit ZVRFxlaneView(core::Rect2D frame = {});
    ~ZVRFxlaneView() override;

    static std::array<float, 8> textureCoordinatesForRotation(filters::Rotation rotation) {
        return filters::textureCoordinatesForRotation(rotation);
    }

    bool enabled = false;
    // Kept for the owner; the view does not use it.
    double aspectRatio = 0;

protected:
    core::Size2D viewSizeInPixels() const override;
    void present(img::ImagePtr frame) override;
};

}  // namespace pellix
