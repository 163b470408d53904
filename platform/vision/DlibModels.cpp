/*
 * Splits dlib's face detection into steps that a caller can spread over threads: pyramidOf()
 * builds the reduced pictures, and scanLevel() searches one of them. Both take their limits from
 * the one detector(), which is only read. Overlapping hits are left in for the caller to thin out.
 */
#include "platform/vision/DlibModels.hpp"

#include <dlib/opencv/cv_image.h>

namespace pellix::vision::dlibmodels {
namespace {
using Pyramid = dlib::pyramid_down<6>;
using Scanner = dlib::scan_fhog_pyramid<Pyramid>;
}  // namespace

// Reading the detector's built-in weights takes a noticeable moment, so it is done once. Never
// destroyed: a search on a worker queue may still run while the process exits.
const dlib::frontal_face_detector& detector() {
    static const auto* shared = new dlib::frontal_face_detector(dlib::get_frontal_face_detector());
    return *shared;
}

std::vector<Level> pyramidOf(const cv::Mat& working) {
    const Scanner& scanner = detector().get_scanner();
    std::vector<Level> levels(1);
    dlib::assign_image(levels[0], dlib::cv_image<unsigned char>(working));
    const Pyramid pyramid;
    dlib::rectangle rect = dlib::get_rect(levels[0]);
    while (true) {
        rect = pyramid.rect_down(rect);
        // The next size is checked before its picture is built, so the first level is returned
        // even if it is below the minimum.
        if (rect.width() < scanner.get_min_pyramid_layer_width() ||
            rect.height() < scanner.get_min_pyramid_layer_height() || levels.size() >= scanner.get_max_pyramid_levels())
            break;
        Level next;
        pyramid(levels.back(), next);
        levels.push_back(std::move(next));
    }
    return levels;
}

std::vector<dlib::rect_detection> scanLevel(const Level& level, unsigned long index, double minimumConfidence) {
    const auto& faces = detector();
    Scanner scanner;
    scanner.copy_configuration(faces.get_scanner());
    // The level is already reduced, so this scanner must not build a pyramid of its own.
    scanner.set_max_pyramid_levels(1);
    scanner.load(level);
    const Pyramid pyramid;
    std::vector<dlib::rect_detection> found;
    std::vector<std::pair<double, dlib::rectangle>> windows;
    for (unsigned long d = 0; d < faces.num_detectors(); ++d) {
        const auto& weights = faces.get_processed_w(d);
        // dlib stores a filter's threshold after its weights, at index get_num_dimensions().
        const double threshold = weights.w(scanner.get_num_dimensions());
        scanner.detect(weights.get_detect_argument(), windows, threshold + minimumConfidence);
        // Scores become the margin above each filter's own threshold, so hits of different filters
        // can be ranked together. rect_up() enlarges by 6/5 per level, about 1.44 times for index
        // 2.
        for (const auto& [score, rect] : windows)
            found.push_back({score - threshold, d, pyramid.rect_up(rect, index)});
    }
    return found;
}

void readShapePredictor(const std::string& path, dlib::shape_predictor& predictor) {
    dlib::deserialize(path) >> predictor;
}

dlib::full_object_detection fitShape(const dlib::shape_predictor& predictor, const cv::Mat& grey,
                                     const dlib::rectangle& box) {
    return predictor(dlib::cv_image<unsigned char>(grey), box);
}

}  // namespace pellix::vision::dlibmodels
