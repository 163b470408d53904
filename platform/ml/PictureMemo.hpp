#pragma once
#include <deque>
#include <mutex>
#include <opencv2/core.hpp>

#include "platform/core/Result.hpp"
#include "platform/ml/FaceScene.hpp"

namespace pellix::ml {

// What the runs of one analysis share: the head-hair matte of every working frame already
// estimated. Face parsing and the hair model both estimate head hair, and callers run both over
// the same crop, so the second run reuses the first one's GrabCut. Keep one for the pictures of
// one analysis and clear it when the analysis moves on. Safe to use from several threads.
class PictureMemo {
public:
    // headHairMatte of the scene, estimated once per working frame.
    core::Result<cv::Mat> headHairMatte(const FaceScene& scene);
    void clear();

private:
    struct Entry {
        cv::Mat colour, alpha;
        FaceHint face;
        cv::Mat matte;
    };

    std::mutex mutex_;
    std::deque<Entry> entries_;  // newest first
};

// The head-hair matte of the scene, through the memo when there is one.
core::Result<cv::Mat> headHairMatte(const FaceScene& scene, PictureMemo* memo);

}  // namespace pellix::ml
