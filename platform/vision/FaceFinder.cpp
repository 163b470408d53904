/*
 * Looks for faces on a resized copy and returns boxes in the original's pixels. The pyramid levels
 * are scanned in parallel, each into its own slot, then joined so that overlapping hits from
 * different levels can be reduced to one. Confidence decides which hit survives; position decides
 * the returned order.
 */
#include "platform/vision/FaceFinder.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/core/Parallel.hpp"
#include "platform/vision/DlibModels.hpp"

namespace pellix::vision {
namespace {
cv::Mat workingCopy(const cv::Mat& grey) {
    // A 4000×3000 picture gets 0.25 and becomes 1000×750; a 300×200 one would need 3.33, is held
    // to 2 and becomes 600×400.
    const double scale =
        std::min(FaceFinder::maximumEnlargement, FaceFinder::workingLongSide / std::max(grey.cols, grey.rows));
    // At least 1, as the short side of a very thin picture could round to 0, which cv::resize()
    // rejects.
    const cv::Size size(std::max(1, static_cast<int>(std::lround(grey.cols * scale))),
                        std::max(1, static_cast<int>(std::lround(grey.rows * scale))));
    if (size == grey.size()) return grey;
    cv::Mat out;
    cv::resize(grey, out, size, 0, 0, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    return out;
}
}  // namespace

std::vector<core::Rect2D> FaceFinder::find(const cv::Mat& grey) const {
    if (grey.empty()) return {};
    const cv::Mat working = workingCopy(grey);
    const auto& faces = dlibmodels::detector();
    const auto& config = faces.get_scanner();
    if (static_cast<unsigned long>(working.cols) < config.get_detection_window_width() ||
        static_cast<unsigned long>(working.rows) < config.get_detection_window_height())
        return {};

    const std::vector<dlibmodels::Level> levels = dlibmodels::pyramidOf(working);
    std::vector<std::vector<dlib::rect_detection>> perLevel(levels.size());
    // The finest levels cost the most; handing them out first keeps the cores evenly busy.
    core::parallelFor(0, static_cast<int>(levels.size()), 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) perLevel[i] = dlibmodels::scanLevel(levels[i], i, minimumConfidence);
    });

    // Non-maximum suppression over all levels together, strongest first, as the detector does.
    std::vector<dlib::rect_detection> candidates;
    for (auto& level : perLevel) candidates.insert(candidates.end(), level.begin(), level.end());
    // Sorting through reverse iterators puts the highest confidence first, so a hit is dropped
    // only for overlapping one at least as strong.
    std::sort(candidates.rbegin(), candidates.rend());
    const dlib::test_box_overlap& overlaps = faces.get_overlap_tester();
    std::vector<dlib::rectangle> kept;
    for (const auto& candidate : candidates)
        if (std::none_of(kept.begin(), kept.end(), [&](const dlib::rectangle& k) { return overlaps(k, candidate.rect); }))
            kept.push_back(candidate.rect);

    // One factor per axis, as each side was rounded by itself.
    const double sx = static_cast<double>(grey.cols) / working.cols, sy = static_cast<double>(grey.rows) / working.rows;
    std::vector<core::Rect2D> boxes;
    // dlib's right and bottom edges are inclusive, hence the + 1: left 10 and right 89 at factor 4
    // give x 40 and width 320.
    for (const auto& r : kept)
        boxes.push_back({{r.left() * sx, r.top() * sy}, {(r.right() + 1 - r.left()) * sx, (r.bottom() + 1 - r.top()) * sy}});
    std::sort(boxes.begin(), boxes.end(), [](const core::Rect2D& a, const core::Rect2D& b) {
        return a.origin.x != b.origin.x ? a.origin.x < b.origin.x : a.origin.y < b.origin.y;
    });
    return boxes;
}

}  // namespace pellix::vision
