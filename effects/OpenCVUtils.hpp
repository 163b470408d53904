#pragma once
#include <opencv2/core.hpp>
#include <optional>

#include "platform/core/Geometry.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// The heal tool's bridge to OpenCV: its inpainting (Navier–Stokes, radius 15) and the healed patch
// the heal brush shows. Only the painted area's bounding box grown by what the filling reads is
// worked on, at full resolution; the rest of the picture is never converted.
class OpenCVUtils {
public:
    static constexpr double kInpaintRadius = 15;

    // The picture with the painted area (the mask's non-black pixels) filled in from its
    // surroundings; opaque (the result has no alpha). An empty mask gives the picture back. None,
    // said on the console, when the two differ in size.
    static img::ImagePtr applyInPaintAfterMaskUpdateOn(const img::ImagePtr& picture, const img::ImagePtr& mask);

    // The healed pixels of a painted area as the heal brush shows them: filled in at full
    // resolution from the colours around the area (`membraneFill`: smooth, in one piece however
    // wide the area), blurred by `blurRadius` pixels and given back the fine grain that blur takes
    // away, borrowed from the skin beside the painted area (so the area is not a flat disc).
    // They cover the bounding box of every pixel that the mask, or the mask the patch will be
    // shown through (`shownThrough`, of the picture's size) when given, touches. The filling, the
    // blur and the grain read the area's surroundings as far as `healReach` says. `within`, where the
    // caller knows the paint lies (a stroke's bounds, in the picture's pixels), spares a scan of
    // the whole mask. None for an empty mask or pictures of different sizes.
    struct HealPatch {
        cv::Point origin;     // in the picture's pixels
        img::Bitmap pixels;   // opaque
    };
    // How far around a painted box of this size `healedPatch` reads the picture: a crop of the
    // picture grown by this much around the paint heals as the whole picture does.
    static int healReach(cv::Size painted, double blurRadius);
    static std::optional<HealPatch> healedPatch(const img::Image& picture, const img::Image& mask,
                                                std::optional<core::Rect2D> within = std::nullopt,
                                                double blurRadius = 5, const img::Image* shownThrough = nullptr);

    // A picture of the matrix's pixels (CV_8UC1 grey, CV_8UC3 BGR or CV_8UC4 BGRA, opaque), at the
    // reference picture's scale.
    static img::ImagePtr UIImageFromCVMat(const cv::Mat& matrix, const img::ImagePtr& reference);
    // The picture's colour as four channels, alpha not kept (set opaque).
    static cv::Mat cvMatFromUIImage(const img::ImagePtr& picture);
};

}  // namespace pellix
