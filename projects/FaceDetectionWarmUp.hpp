#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// Counts the landmark points of every face found in a picture, all faces together; an error
// when the detection could not run. Runs on a worker thread.
using LandmarkPointCounter = std::function<core::Result<int>(const img::Image&)>;

// Runs face-landmark detection once on a bundled portrait, so that the landmark model is read
// before the first picture is edited; the answer itself is not used. Loading the model takes
// about a second, so the picture is read and searched on a worker queue and the answer comes
// back to the main queue: the launch never waits for it. The app keeps one per process.
class FaceDetectionWarmUp : public std::enable_shared_from_this<FaceDetectionWarmUp> {
public:
    static constexpr const char* defaultPictureName = "acneface.jpg";
    // More points than this, over all faces found, means a face was detected.
    static constexpr int detectedPointCount = 64;
    // Its own queue: a second of detection would hold up the shared background queue.
    static constexpr const char* queueLabel = "pellix.face-detection-warm-up";

    explicit FaceDetectionWarmUp(LandmarkPointCounter counter, std::string pictureName = defaultPictureName);

    // The first call queues the warm-up on the main queue; later calls do nothing. Main thread.
    void start();
    // Whether the faces of the picture have more than `detectedPointCount` landmark points in
    // all; NO when the detection fails. Any thread.
    bool isFaceDetected(const img::Image& picture) const;
    // The warm-up's answer once it came back (main thread): NO also when the picture is missing.
    const std::optional<bool>& answer() const { return answer_; }

private:
    // Worker side: the bundle picture read and searched.
    bool detectInBundlePicture() const;

    LandmarkPointCounter counter_;
    std::string pictureName_;
    bool started_ = false;
    std::optional<bool> answer_;
};

}  // namespace pellix
