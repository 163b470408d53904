#pragma once
#include <functional>
#include <vector>

#include "face/FaceLandMark.hpp"
#include "platform/image/Image.hpp"
#include "platform/ml/FaceHint.hpp"
#include "platform/ml/PictureMemo.hpp"

namespace pellix {

// The foreground of a picture: the person model "DeepLabV3" run over the whole picture, its class
// map painted at the picture's size (in pixels of the floored point size) with grey level and
// opacity label ÷ 15: white and opaque on people, transparent elsewhere.
class ImageSegmentationMLModel {
public:
    // The picture is passed upright. Its faces are the mask manager's when the picture has the size
    // of the photo under analysis, else none (the built-in backend then starts from the middle).
    using Completion = std::function<void(const img::ImagePtr& foreground)>;
    void predictWith(const img::ImagePtr& image, const Completion& completion) const;
    // The same with the picture's faces given. The completion runs exactly once, before this
    // returns: with the foreground, or with none when the model gives nothing (said on the console),
    // so that a caller never waits for a foreground that does not come.
    void predictWith(const img::ImagePtr& image, const std::vector<FaceLandMarkPtr>& faces,
                     const Completion& completion) const;

    // The network's work on the last pictures segmented; the skin mask reads the same runs.
    static ml::PictureMemo& memo();
    // The faces as the models take them: their 68 points in the picture's pixels (faces without
    // them are left out).
    static std::vector<ml::FaceHint> faceHints(const std::vector<FaceLandMarkPtr>& faces, double scale);
};

}  // namespace pellix
