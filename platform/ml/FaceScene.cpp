#include "platform/ml/FaceScene.hpp"

namespace pellix::ml {

std::optional<FaceScene> FaceScene::of(const WorkingFrame& frame) {
    if (frame.faces.empty()) return std::nullopt;
    auto face = FaceRegions::of(frame.faces.front(), frame.colour.size());
    if (!face) return std::nullopt;
    cv::Mat lab = labOf(frame.colour);
    auto skin = SkinColourModel::fit(lab, frame.alpha, *face);
    if (!skin) return std::nullopt;
    cv::Mat distance = skin->distance(lab);
    return FaceScene{frame, *face, *skin, std::move(lab), std::move(distance)};
}

}  // namespace pellix::ml
