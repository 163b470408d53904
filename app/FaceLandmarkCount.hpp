#pragma once
#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// The landmark points of every face in the picture, all faces together, as the vision layer's
// face-landmarks request finds them; an error when the request cannot run.
core::Result<int> countFaceLandmarkPoints(const img::Image& picture);

}  // namespace pellix
