#pragma once
#include <opencv2/core.hpp>

#include "platform/ml/FaceRegions.hpp"
#include "platform/ml/WorkingFrame.hpp"

namespace pellix::ml {

// The part of a hair probability map (CV_32FC1 on the frame) that belongs to the frame's first
// face (`face`, its regions): hair joined to that face's head, on that face's side of every other
// face of the frame. Walls, clothes and the neighbours' hair that a crop takes in are dropped,
// long hair that falls from the head is kept. `skin` is the network's skin probability (or
// empty): where skin is likelier than hair, it is skin. Small holes and narrow gaps inside the
// hair are hair too (light streaks and highlights), unless they are skin.
cv::Mat ownHeadHair(const cv::Mat& hair, const WorkingFrame& frame, const FaceRegions& face, const cv::Mat& skin);

}  // namespace pellix::ml
