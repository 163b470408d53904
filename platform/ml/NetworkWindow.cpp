#include "platform/ml/NetworkWindow.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/ml/PictureMemo.hpp"
#include "platform/ml/WorkingFrame.hpp"

namespace pellix::ml {

core::Result<SkinHairPlanes> networkPlanesOver(const ModelInput& input, const cv::Rect& window,
                                               const SkinHairNetwork& network) {
    const auto run = [&]() -> core::Result<SkinHairPlanes> {
        const ModelInput part{input.premultiplied(window), {}, nullptr, {}};
        const int side = std::min(SkinHairNetwork::kSide, std::max(window.width, window.height));
        return network.planes(WorkingFrame::fit(part, side).colour);
    };
    return input.memo ? input.memo->networkPlanes(input.premultiplied, window, run) : run();
}

cv::Mat planeOnFrame(const cv::Mat& plane, const cv::Rect& window, cv::Size input, cv::Size frame) {
    const double sx = double(frame.width) / input.width, sy = double(frame.height) / input.height;
    const cv::Rect placed =
        cv::Rect(cv::Point(int(std::lround(window.x * sx)), int(std::lround(window.y * sy))),
                 cv::Point(int(std::lround(window.br().x * sx)), int(std::lround(window.br().y * sy)))) &
        cv::Rect(cv::Point(), frame);
    cv::Mat out = cv::Mat::zeros(frame, CV_32F);
    if (!placed.empty()) {
        cv::Mat into = out(placed);
        cv::resize(plane, into, placed.size(), 0, 0, cv::INTER_LINEAR);
    }
    return out;
}

}  // namespace pellix::ml
