#pragma once
#include <filesystem>
#include <string>

#include "platform/core/Geometry.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// Operations on pictures that every screen uses. Each works on the calling thread and answers a
// new picture; none changes its argument. Operations that may fail answer a null picture.
// Redraws are orientation-aware: the result shows the picture as it is seen, orientation up.

// The shape of a picture, by its size in points.
enum class ImageType : int { portrait = 0, landscape = 1, square = 2 };

// The named picture of a bundle folder (an empty folder means the application's bundle):
// "<name>@<n>x.png" for the screen's scale n, else "<name>.png" (a name with an extension keeps it).
// The scale in the file name (1 without one) becomes the picture's scale; null when none loads.
img::ImagePtr zvr_imageWithName(const std::string& name, const std::filesystem::path& bundle = {});

// Redrawn at the size in points, at the screen's scale.
img::ImagePtr zvr_resizeImageWithSize(const img::Image& image, core::Size2D size);
// Redrawn at the size in points and the given scale.
img::ImagePtr resized(const img::Image& image, core::Size2D size, double scale = 1);
// Redrawn at the size, scale 1; null for a size without pixels.
img::ImagePtr resizedWithUnitScale(const img::Image& image, core::Size2D size);
// Redrawn at the size in points, at the screen's scale.
img::ImagePtr resizeImageWithNewSize(const img::Image& image, core::Size2D size);
// The stored pixels scaled with high-quality resampling to trunc(size) pixels, keeping the
// orientation; null when that size has no pixels.
img::ImagePtr resizeImageUsingVImageWithSize(const img::Image& image, core::Size2D pixelSize);

// The longest side, in pixels, a picture shown on the screen can need: the screen's longer side at
// its scale. A downloaded picture that is only shown (a card's, a promotion's) is read no larger.
double screenLongestSidePixels();

// The picture's size fitted into the target, never enlarged: first the width, then the height.
core::Size2D getTargetSizeWithTargetSize(const img::Image& image, core::Size2D target);

// The stored pixels inside the rectangle (points × scale), with the picture's scale and
// orientation; null for an empty rectangle or one that misses the pixels.
img::ImagePtr cropImageToRectWithCropRect(const img::Image& image, const core::Rect2D& rect);
// The same crop without copying: its pixels are a view into the picture's, for a reader that
// only reads them.
img::ImagePtr cropSharingPixels(const img::Image& image, const core::Rect2D& rect);

// Upright redraw at scale 1, its longer side bounded by the picture's longer side in points.
// An orientation outside the eight values throws std::logic_error("Invalid image orientation").
img::ImagePtr zvr_scaleAndRotate(const img::Image& image);
// The picture itself when it is upright, else its upright redraw at its size and scale.
img::ImagePtr upOrientationImage(const img::ImagePtr& image);
// Turned about its centre on opaque black, at the screen's scale. Without keepSize the size is
// the floored bounding box of the turned picture.
img::ImagePtr rotated(const img::Image& image, double degrees, bool keepSize);
// The stored pixels mirrored left to right at the picture's size and scale; null without pixels.
img::ImagePtr rotatedHalfTurn(const img::Image& image);

// The same pixels and scale with another orientation flag.
img::ImagePtr zvr_flipImageTopToBottomOfImage(const img::Image& image);
img::ImagePtr zvr_flipImageLeftToRightOfImage(const img::Image& image);
img::ImagePtr zvr_rotateImageClockWiseOfImage(const img::Image& image);

// True when no pixel is bright (mostly opaque with a colour component above half).
bool zvr_isBlackImage(const img::Image& image);
ImageType getImageType(const img::Image& image);

}  // namespace pellix
