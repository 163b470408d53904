/*
 * Passes one detection from the main queue to a worker queue and back to the main queue, where
 * answer_ is set. Each hop holds a shared pointer, so the object must already be owned by one when
 * start is called.
 */
#include "projects/FaceDetectionWarmUp.hpp"

#include "platform/core/Bundle.hpp"
#include "platform/core/DispatchQueue.hpp"

namespace pellix {

FaceDetectionWarmUp::FaceDetectionWarmUp(LandmarkPointCounter counter, std::string pictureName)
    : counter_(std::move(counter)), pictureName_(std::move(pictureName)) {}

void FaceDetectionWarmUp::start() {
    if (std::exchange(started_, true)) return;
    core::DispatchQueue::main().async([self = shared_from_this()] {
        core::DispatchQueue::named(queueLabel).async([self] {
            const bool detected = self->detectInBundlePicture();
            core::DispatchQueue::main().async([self, detected] { self->answer_ = detected; });
        });
    });
}

bool FaceDetectionWarmUp::detectInBundlePicture() const {
    const auto file = core::Bundle::path(pictureName_);
    if (!file) return false;
    const auto picture = img::Image::load(*file);
    return picture && isFaceDetected(**picture);
}

bool FaceDetectionWarmUp::isFaceDetected(const img::Image& picture) const {
    if (!counter_) return false;
    const auto points = counter_(picture);
    // Exactly 64 points is not a detection; 65 is, even spread over several faces.
    return points && *points > detectedPointCount;
}

}  // namespace pellix
