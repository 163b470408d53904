#include "platform/vision/FaceFinder.hpp"

#include <algorithm>
#include <cmath>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>
#include <opencv2/imgproc.hpp>

#include "platform/core/Parallel.hpp"

namespace pellix::vision {
namespace {
using Pyramid = dlib::pyramid_down<6>;
using Scanner = dlib::scan_fhog_pyramid<Pyramid>;
using Level = dlib::array2d<unsigned char>;

// Reading the detector's built-in weights takes a noticeable moment, so it is done once. Never
// destroyed: a search on a worker queue may still run while the process exits.
const dlib::frontal_face_detector& detector() {
    static const auto* shared = new dlib::frontal_face_detector(dlib::get_frontal_face_detector());
    return *shared;
}

cv::Mat workingCopy(const cv::Mat& grey) {
    const double scale =
        std::min(FaceFinder::maximumEnlargement, FaceFinder::workingLongSide / std::max(grey.cols, grey.rows));
    const cv::Size size(std::max(1, static_cast<int>(std::lround(grey.cols * scale))),
                        std::max(1, static_cast<int>(std::lround(grey.rows * scale))));
    if (size == grey.size()) return grey;
    cv::Mat out;
    cv::resize(grey, out, size, 0, 0, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    return out;
}

// The same levels the detector's own pyramid would scan: each 5/6 of the one before, down to
// the scanner's smallest layer.
std::vector<Level> pyramidOf(const cv::Mat& working, const Scanner& scanner) {
    std::vector<Level> levels(1);
    dlib::assign_image(levels[0], dlib::cv_image<unsigned char>(working));
    const Pyramid pyramid;
    dlib::rectangle rect = dlib::get_rect(levels[0]);
    while (true) {
        rect = pyramid.rect_down(rect);
        if (rect.width() < scanner.get_min_pyramid_layer_width() ||
            rect.height() < scanner.get_min_pyramid_layer_height() || levels.size() >= scanner.get_max_pyramid_levels())
            break;
        Level next;
        pyramid(levels.back(), next);
        levels.push_back(std::move(next));
    }
    return levels;
}

// Every window of one level that any of the detector's filters accepts, in working pixels.
std::vector<dlib::rect_detection> scanLevel(const Level& level, unsigned long index) {
    const auto& faces = detector();
    Scanner scanner;
    scanner.copy_configuration(faces.get_scanner());
    scanner.set_max_pyramid_levels(1);
    scanner.load(level);
    const Pyramid pyramid;
    std::vector<dlib::rect_detection> found;
    std::vector<std::pair<double, dlib::rectangle>> windows;
    for (unsigned long d = 0; d < faces.num_detectors(); ++d) {
        const auto& weights = faces.get_processed_w(d);
        const double threshold = weights.w(scanner.get_num_dimensions());
        scanner.detect(weights.get_detect_argument(), windows, threshold + FaceFinder::minimumConfidence);
        for (const auto& [score, rect] : windows)
            found.push_back({score - threshold, d, pyramid.rect_up(rect, index)});
    }
    return found;
}
}  // namespace

std::vector<core::Rect2D> FaceFinder::find(const cv::Mat& grey) const {
    if (grey.empty()) return {};
    const cv::Mat working = workingCopy(grey);
    const auto& faces = detector();
    const Scanner& config = faces.get_scanner();
    if (static_cast<unsigned long>(working.cols) < config.get_detection_window_width() ||
        static_cast<unsigned long>(working.rows) < config.get_detection_window_height())
        return {};

    const std::vector<Level> levels = pyramidOf(working, config);
    std::vector<std::vector<dlib::rect_detection>> perLevel(levels.size());
    // The finest levels cost the most; handing them out first keeps the cores evenly busy.
    core::parallelFor(0, static_cast<int>(levels.size()), 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) perLevel[i] = scanLevel(levels[i], i);
    });

    // Non-maximum suppression over all levels together, strongest first, as the detector does.
    std::vector<dlib::rect_detection> candidates;
    for (auto& level : perLevel) candidates.insert(candidates.end(), level.begin(), level.end());
    std::sort(candidates.rbegin(), candidates.rend());
    const dlib::test_box_overlap& overlaps = faces.get_overlap_tester();
    std::vector<dlib::rectangle> kept;
    for (const auto& candidate : candidates)
        if (std::none_of(kept.begin(), kept.end(), [&](const dlib::rectangle& k) { return overlaps(k, candidate.rect); }))
            kept.push_back(candidate.rect);

    const double sx = static_cast<double>(grey.cols) / working.cols, sy = static_cast<double>(grey.rows) / working.rows;
    std::vector<core::Rect2D> boxes;
    for (const auto& r : kept)
        boxes.push_back({{r.left() * sx, r.top() * sy}, {(r.right() + 1 - r.left()) * sx, (r.bottom() + 1 - r.top()) * sy}});
    std::sort(boxes.begin(), boxes.end(), [](const core::Rect2D& a, const core::Rect2D& b) {
        return a.origin.x != b.origin.x ? a.origin.x < b.origin.x : a.origin.y < b.origin.y;
    });
    return boxes;
}

}  // namespace pellix::vision
