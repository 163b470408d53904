#pragma once
#include <vector>

#include "face/FaceLandMark.hpp"
#include "platform/core/Geometry.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// The automatic skin mask of a whole picture: white on skin, black elsewhere, at the picture's
// pixel size. Built from
//  - each face's interior (brows down to the jaw) from its landmarks, less its eyes, brows and lips;
//  - the skin-coloured pixels of the picture, found in HSV around one reference colour per face:
//    the dominant colour of the face box in the skin-hue range nearest (CIE94) to the box's
//    average colour; where the shipped network runs, only what it also takes for skin;
// their union cut to the foreground (ImageSegmentationMLModel). Eyes, brows and lips stay out.
class MaskGenerator {
public:
    // `viewRect` is the area the face polygons are drawn in (the canvas bounds, in points).
    MaskGenerator(std::vector<FaceLandMarkPtr> faceLandmarkList, core::Rect2D viewRect, img::ImagePtr image);
    ~MaskGenerator();
    MaskGenerator(const MaskGenerator&) = delete;
    MaskGenerator& operator=(const MaskGenerator&) = delete;

    std::vector<FaceLandMarkPtr> faceLandmarkList;
    core::Rect2D viewRect;
    img::ImagePtr originalImage;

    // The skin mask, opaque grey. Without a foreground (none, or one with no person in it: the
    // segmentation failed) the faces' landmark regions alone: colour would find skin all over the
    // background. Without a picture, an empty mask of the view's size.
    img::ImagePtr generateFaceMaskFromFromForeground(const img::ImagePtr& foreground) const;

    // The reference colour of one face as OpenCV's 8-bit HSV (hue in half-degrees), or none when
    // the face box holds no opaque pixel.
    struct Hsv {
        double h, s, v;
    };
    std::optional<Hsv> referenceColour(const img::Bitmap& upright, const FaceLandMark& face) const;
    // HSV of a straight colour 0…1 on that scale.
    static Hsv hsvOf(double r, double g, double b);
};

}  // namespace pellix
