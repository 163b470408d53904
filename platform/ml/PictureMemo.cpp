#include "platform/ml/PictureMemo.hpp"

#include <cstring>

#include "platform/ml/HeadHairMatte.hpp"

namespace pellix::ml {
namespace {

// A picture's analysis meets a few frames (a crop, the crop with regions taken out); older ones
// are not met again.
constexpr std::size_t kFrames = 4;

bool sameBytes(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type()) return false;
    const std::size_t row = a.cols * a.elemSize();
    for (int y = 0; y < a.rows; ++y)
        if (std::memcmp(a.ptr(y), b.ptr(y), row) != 0) return false;
    return true;
}

}  // namespace

core::Result<cv::Mat> PictureMemo::headHairMatte(const FaceScene& scene) {
    const WorkingFrame& frame = scene.frame;
    const FaceHint& face = frame.faces.front();
    {
        std::lock_guard lock(mutex_);
        for (const Entry& e : entries_)
            if (e.face.landmarks68 == face.landmarks68 && sameBytes(e.alpha, frame.alpha) &&
                sameBytes(e.colour, frame.colour))
                return e.matte.clone();
    }
    auto matte = ml::headHairMatte(scene);
    if (!matte) return matte;
    std::lock_guard lock(mutex_);
    entries_.push_front({frame.colour.clone(), frame.alpha.clone(), face, matte->clone()});
    if (entries_.size() > kFrames) entries_.pop_back();
    return matte;
}

void PictureMemo::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

core::Result<cv::Mat> headHairMatte(const FaceScene& scene, PictureMemo* memo) {
    return memo ? memo->headHairMatte(scene) : headHairMatte(scene);
}

}  // namespace pellix::ml
