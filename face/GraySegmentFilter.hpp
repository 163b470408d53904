#pragma once
#include "platform/image/Image.hpp"

namespace pellix {

// Shows a segmentation mask on a picture: outside the mask the picture turns grey (0.299 R +
// 0.587 G + 0.114 B), inside it keeps its colour, along soft edges it mixes the two by the mask's
// red channel. The mask is scaled by the ratio of the widths on both axes (a mask of another shape
// is not stretched) and laid from the bottom-left corner, as pictures are in image-processing
// coordinates; where it does not reach, the picture is grey. The result is opaque.
class GraySegmentFilter {
public:
    img::ImagePtr inputImage;
    img::ImagePtr maskImage;

    // None while either input is missing or has no pixels.
    img::ImagePtr outputImage() const;
};

}  // namespace pellix
