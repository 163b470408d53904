#pragma once
#include "render/StampBrush_Metal.hpp"

namespace pellix {

// The brush of a placed accessory: its stamps always land in `brushDrawnTexture`, the mask the
// accessory is erased and restored through. The accessories layer paints (brushing) while the
// user erases the accessory and takes paint away (erasing) while the user restores it.
class AccessoriesBrush_Metal : public StampBrush_Metal {
public:
    AccessoriesBrush_Metal(core::Size2D size, float scaleFactor);

    void initialise() override;
    // The dab side becomes the nearest whole number of the scale × 150.
    void setBrushScale(float scale) override;
    void setBrushDrawnTextureIntensity(float intensity) override { kBrushDrawnTextureIntensity = intensity; }
    void renderLineFromPoint(Point from, Point to) override;

    static constexpr float kDefaultSize = 150;
};

}  // namespace pellix
