#pragma once
#include <opencv2/core.hpp>

#include "platform/ml/FaceRegions.hpp"
#include "platform/ml/WorkingFrame.hpp"

namespace pellix::ml {

// The part of a hair probability map (CV_32FC1 on the frame) that belongs to the frame's first
// face (`face`, its regions): hair joined to that face's head (above its chin), and where the hair
// of several people runs together, what lies nearer that head along the hair than any other
// head's own. A neighbour's strands that fall beside the neighbour's jaw stay the neighbour's
// where they touch this head's hair. Walls, clothes and the neighbours' hair that a crop takes in
// are dropped, long hair that falls from the head is kept; above the brows, hair lies near the
// head's skin. `skin` is the network's skin probability (or empty): where skin is likelier than
// hair, it is skin; with it, beside the head, hair lighter than the head's and coloured like what
// lies around it is a wall or a neck. Small holes and narrow gaps inside the hair are hair too
// (light streaks and highlights), unless they are skin.
cv::Mat ownHeadHair(const cv::Mat& hair, const WorkingFrame& frame, const FaceRegions& face, const cv::Mat& skin);

}  // namespace pellix::ml
