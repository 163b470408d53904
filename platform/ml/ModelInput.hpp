#pragma once
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/image/Bitmap.hpp"
#include "platform/ml/FaceHint.hpp"

namespace pellix::ml {

class PictureMemo;

// A picture handed to a model. The backends scale it down before they read its colours, so it is
// kept as given: converting every pixel of a large picture would cost more than their work.
struct ModelInput {
    cv::Mat premultiplied;  // CV_8UC4 BGRA as given (shares the caller's pixels)
    std::vector<FaceHint> faces;
    PictureMemo* memo = nullptr;  // where runs over the same picture share work; none to share nothing
    // The classes of a label model the caller reads, none for all of them: the others may be left
    // out of the answer wherever leaving them out changes no class read.
    std::vector<std::int32_t> labelsRead;

    bool reads(std::int32_t label) const;

    // Refused for an empty picture and for face points that are not finite or absurdly far away.
    static core::Result<ModelInput> from(const img::Bitmap& picture, std::vector<FaceHint> faces);

    // What is left of the picture at `size` (CV_8UC1): 255 where the nearest input pixel is kept,
    // 0 where it was taken out. A pixel more than half transparent was taken out: regions are
    // taken out through soft masks, which leave a trace of opacity where they are white.
    cv::Mat alphaAt(cv::Size size) const;
};

}  // namespace pellix::ml
