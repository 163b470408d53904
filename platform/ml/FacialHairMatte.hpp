#pragma once
#include <opencv2/core.hpp>

#include "platform/ml/FaceScene.hpp"

namespace pellix::ml {

// The facial-hair probability of the scene's frame (CV_32FC1, 0…1). Inside the lower face, away
// from the lips and mouth, pixels that are darker than the cheeks and much grainier than the
// face's bare skin (stubble, looked for only where the lower face as a whole is grainy and the
// face is large enough on the frame for its grain to show), or grainy, dark and unlike skin (a
// beard), score high; a sigmoid of the score gives the probability. Only patches that are broad
// (not thin smile lines) and reach well inside the jaw (not the shadow along the jaw line, not
// clothing under the chin) count as hair.
// `learnedSkin` is the network's skin probability on the frame, or empty without the network.
cv::Mat facialHairMatte(const FaceScene& scene, const cv::Mat& learnedSkin);

}  // namespace pellix::ml
