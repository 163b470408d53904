#pragma once
// The mask editor's work per touch event, written for speed: all brush dabs of a stroke segment
// stamped into a mask in one pass, the tinted picture redrawn only where the mask changed, and
// that part copied to the screen. Each is encoded into a command buffer and runs in order with
// the buffer's other work.
#include <array>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/gpu/CommandBuffer.hpp"

namespace pellix {

// Whole pixels [x0, x1) × [y0, y1); empty when either range is.
struct PixelRegion {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool isEmpty() const { return x0 >= x1 || y0 >= y1; }
    static PixelRegion whole(int width, int height) { return {0, 0, width, height}; }
    // The pixels the rectangle touches, within width × height; empty for a rectangle that is not finite.
    static PixelRegion covering(const core::Rect2D& rect, int width, int height);
    // The smallest region holding both.
    PixelRegion united(const PixelRegion& other) const;
    PixelRegion clipped(int width, int height) const;
    bool operator==(const PixelRegion&) const = default;
};

// The dabs of one segment, as the mask drawer stamps them one by one: centres and extent as
// fractions of the mask, origin top left.
struct MaskDabs {
    std::vector<core::Point2D> centres;
    double width = 0, height = 0;
};

// Stamps the dabs with the brush picture ("brush_smooth" or "brush"), all at once: every covered
// pixel keeps the product of what each dab leaves of its distance to opaque white (painting) or
// opaque black (erasing). The dabs after the first lie on whole mask pixels from it, within half a
// pixel of their centres. Dabs that are not finite or miss the mask stamp nothing, and so do dabs
// more than four masks across; without the brush picture nothing is stamped.
void encodeMaskDabs(gpu::CommandBuffer& buffer, const gpu::TexturePtr& mask, bool smoothBrush, bool paint,
                    MaskDabs dabs);

// The picture with the white of the mask tinted in the colour (its fourth part the strength), into
// the region of the target. The mask may have any size: it is stretched over the picture; the
// picture and the target share one size (the region is clipped to both).
void encodeMaskOverlay(gpu::CommandBuffer& buffer, const gpu::TexturePtr& picture, const gpu::TexturePtr& mask,
                       const gpu::TexturePtr& target, std::array<float, 4> colour, PixelRegion region);

// The region of the source copied onto the same pixels of the target (clipped to both).
void encodeRegionCopy(gpu::CommandBuffer& buffer, const gpu::TexturePtr& source, const gpu::TexturePtr& target,
                      PixelRegion region);

}  // namespace pellix
