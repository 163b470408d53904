#pragma once
#include <optional>

#include "render/StampBrush_Metal.hpp"
#include "render/TileRegion.hpp"

namespace pellix {

// The side of the canvas brush's dabs until the canvas sets one.
inline constexpr int kDefaultBrushSize = 200;

// The canvas brush: stamps finger segments into the stroke mask through which the current tool
// pass applies its effect. In the intensity mode dabs gather in `brushDrawnTexTemp` and the mask
// becomes that gathering weighted by the drawn-texture intensity after every segment.
class LineBrush_Metal : public StampBrush_Metal {
public:
    LineBrush_Metal(core::Size2D size, float scaleFactor);

    // The dab side becomes the nearest whole number of the scale, halved (whole part).
    void setBrushScale(float scale) override;
    float getBrushSize() const { return kBrushSize * 2; }
    // Stores the intensity and applies the gathered dabs with it at once.
    void setBrushDrawnTextureIntensity(float intensity) override;
    // The mask becomes `brushDrawnTexTemp` weighted by the drawn-texture intensity.
    void applyAlpha();
    // Gathering, only the pixels the segment's dabs covered are applied again: the rest of the
    // mask already is the gathering weighted by the intensity.
    void renderLineFromPoint(Point from, Point to) override;

    // The brush keeps track of where its two textures may hold anything, so that applying the
    // gathering and clearing read and write only there. Code that writes either texture itself
    // says so.
    void clearTextures();
    // Outside these tiles both textures are empty.
    const TileRegion& writtenRegion() const { return written_; }
    // Anything may now lie in those tiles (anywhere without them).
    void texturesWritten(const std::optional<TileRegion>& region = std::nullopt);

private:
    // The mask becomes the gathering weighted by the intensity in those tiles.
    void applyGathering(const TileRegion& region);
    TileRegion written_;
    // Whether the whole mask is the gathering weighted by the intensity (dabs stamped straight
    // into the mask undo that until the next whole application).
    bool maskFollowsGathering_ = false;
};

}  // namespace pellix
