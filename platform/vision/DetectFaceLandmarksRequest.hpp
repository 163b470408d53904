#pragma once
#include <vector>

#include "platform/vision/FaceObservation.hpp"

namespace pellix::vision {

class SequenceRequestHandler;

// Asks for the faces of a picture with their landmarks. Revision 2 is the 65-point
// constellation, the only revision there is here.
class DetectFaceLandmarksRequest {
public:
    static constexpr int revision2 = 2;

    int revision() const { return revision_; }
    void setRevision(int revision) { revision_ = revision; }

    // The faces of the last perform, left to right (by box), empty until then or after a failure.
    const std::vector<FaceObservation>& results() const { return results_; }

private:
    friend class SequenceRequestHandler;

    int revision_ = revision2;
    std::vector<FaceObservation> results_;
};

}  // namespace pellix::vision
