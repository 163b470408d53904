#pragma once
#include "content/HairRecolorModel.hpp"
#include "content/LipRecolorModel.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// A look's thumbnail, rendered once by a renderer shared by all looks of its kind (lip 512 × 512,
// hair 256 × 256) and kept in the record. When none can be made (a built-in picture missing, a
// look's pictures not downloaded) the answer is a clear picture of that size, not kept, so a
// later call tries again. Main thread only.
img::ImagePtr thumbImage(LipRecolorModel& model);
img::ImagePtr thumbImage(HairRecolorModel& model);

}  // namespace pellix
