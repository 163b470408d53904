#pragma once
#include "platform/core/Result.hpp"
#include "platform/image/Bitmap.hpp"
#include "platform/image/Image.hpp"
#include "platform/vision/DetectFaceLandmarksRequest.hpp"

namespace pellix::vision {

// Runs face requests on pictures, synchronously on the calling thread. Holds no state, so any
// number of handlers may run at once.
class SequenceRequestHandler {
public:
    // Finds the faces of the picture and fills the request's results. `orientation` tells how
    // the stored pixels are turned to show the picture upright; the picture is analysed upright
    // and every result is normalised to the upright picture. Fails on a picture without pixels,
    // an unknown revision or a missing landmark model; the results are then empty.
    core::Result<bool> perform(DetectFaceLandmarksRequest& request, const img::Bitmap& pixels,
                               img::Orientation orientation = img::Orientation::up) const;
};

}  // namespace pellix::vision
