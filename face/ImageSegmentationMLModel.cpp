/*
 * Turns a picture into a painted foreground in one synchronous run. The shorter overload picks the
 * faces and forwards to the longer one, which checks the picture, builds the model, predicts from
 * upright pixels and face hints, and paints the resulting map. Each early exit goes through one
 * local failure path that logs the reason and completes with null.
 */
#include "face/ImageSegmentationMLModel.hpp"

#include <cmath>

#include "face/DeepLabV3.hpp"
#include "face/MaskManager.hpp"
#include "face/SegmentationResultMLMultiArray.hpp"
#include "face/UprightPixels.hpp"
#include "platform/core/Console.hpp"

namespace pellix {

// A function-local static, created on the first call, so runs made through separate instances of
// this class meet the same memo.
ml::PictureMemo& ImageSegmentationMLModel::memo() {
    static ml::PictureMemo shared;
    return shared;
}

std::vector<ml::FaceHint> ImageSegmentationMLModel::faceHints(const std::vector<FaceLandMarkPtr>& faces, double scale) {
    std::vector<ml::FaceHint> hints;
    for (const FaceLandMarkPtr& face : faces) {
        // Skipped faces add no entry, so the hints can be fewer than the faces and their positions
        // need not match.
        if (!face || face->landmarks68().size() != 68) continue;
        ml::FaceHint hint;
        // At scale 2 a landmark at (10, 20) becomes (20, 40).
        for (int i = 0; i < 68; ++i) hint.landmarks68[i] = {face->landmarks68()[i].x * scale, face->landmarks68()[i].y * scale};
        hints.push_back(hint);
    }
    return hints;
}

void ImageSegmentationMLModel::predictWith(const img::ImagePtr& image, const Completion& completion) const {
    const MaskManager& manager = MaskManager::shared();
    const bool analysed = image && manager.image && manager.image->size() == image->size();
    predictWith(image, analysed ? manager.landmarkList : std::vector<FaceLandMarkPtr>{}, completion);
}

void ImageSegmentationMLModel::predictWith(const img::ImagePtr& image, const std::vector<FaceLandMarkPtr>& faces,
                                           const Completion& completion) const {
    const auto fail = [&](const std::string& why) {
        core::log("ImageSegmentationMLModel: no foreground: " + why);
        completion(nullptr);
    };
    if (!image || !image->pixels() || image->pixels()->empty()) return fail("no picture");
    // A size of 100.7 × 50.2 paints 100 × 50; a side below 1 floors to 0 and is refused next.
    const int width = int(std::floor(image->size().width)), height = int(std::floor(image->size().height));
    if (width <= 0 || height <= 0) return fail("the picture has no area");
    auto model = DeepLabV3::make();
    if (!model) return fail(model.error());
    const DeepLabV3Input input{uprightPixels(*image), faceHints(faces, image->scale())};
    auto output = model->prediction(input, &memo());
    if (!output) return fail(output.error());
    const auto map = SegmentationResultMLMultiArray::of(output->semanticPredictions);
    if (!map) return fail("the model's map is not two-dimensional");
    completion(img::Image::make(paintedSegmentation(*map, width, height)));
}

}  // namespace pellix
