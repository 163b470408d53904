/*
 * Keeps one landmark model for the process and fits its points to faces. setPath() only records a
 * location; the next shared() compares it with the loaded file's path and reads again if they
 * differ. One mutex guards both, so path() and setPath() also wait while shared() reads a file.
 * Callers share ownership, so a replaced model lives until its last user lets go.
 */
#include "platform/vision/ShapeModel.hpp"

#include <cmath>
#include <mutex>

#include "platform/vision/DlibModels.hpp"

namespace pellix::vision {
namespace fs = std::filesystem;

struct ShapeModel::Predictor {
    dlib::shape_predictor predictor;
};

namespace {
struct SharedState {
    std::mutex mutex;
    fs::path path = ShapeModel::defaultPath();
    fs::path loadedPath;
    std::shared_ptr<const ShapeModel> loaded;
};

// Never destroyed: a detection on a worker queue may still read the model while the process exits.
SharedState& state() {
    static auto* s = new SharedState;
    return *s;
}
}  // namespace

ShapeModel::ShapeModel(std::unique_ptr<Predictor> predictor) : predictor_(std::move(predictor)) {}
// Defined here because unique_ptr needs the complete Predictor to delete it.
ShapeModel::~ShapeModel() = default;

fs::path ShapeModel::defaultPath() { return "/usr/share/dlib/shape_predictor_68_face_landmarks.dat"; }

fs::path ShapeModel::path() {
    std::lock_guard lock(state().mutex);
    return state().path;
}

void ShapeModel::setPath(fs::path path) {
    std::lock_guard lock(state().mutex);
    state().path = std::move(path);
}

core::Result<std::shared_ptr<const ShapeModel>> ShapeModel::shared() {
    SharedState& s = state();
    // Held while reading, so concurrent first users wait for the one read instead of repeating it.
    std::lock_guard lock(s.mutex);
    if (s.loaded && s.loadedPath == s.path) return s.loaded;
    auto model = read(s.path);
    // A failed read leaves the earlier model and its path in place, so setting that path again
    // needs no new read.
    if (!model) return model;
    s.loaded = *model;
    s.loadedPath = s.path;
    return model;
}

core::Result<std::shared_ptr<const ShapeModel>> ShapeModel::read(const fs::path& path) {
    std::error_code ec;
    // With an error code, a failed lookup gives false instead of throwing.
    if (!fs::is_regular_file(path, ec)) return core::Error{"face landmark model not found: " + path.string()};
    auto predictor = std::make_unique<Predictor>();
    try {
        dlibmodels::readShapePredictor(path.string(), predictor->predictor);
    } catch (const std::exception& e) {
        return core::Error{"face landmark model could not be read: " + path.string() + " (" + e.what() + ")"};
    }
    const unsigned long parts = predictor->predictor.num_parts();
    // fit() reads parts 0 to 67 without checking, so the count is settled here.
    if (parts != 68)
        return core::Error{"face landmark model " + path.string() + " places " + std::to_string(parts) +
                           " points, 68 are needed"};
    return std::shared_ptr<const ShapeModel>(new ShapeModel(std::move(predictor)));
}

Shape68 ShapeModel::fit(const cv::Mat& grey, const core::Rect2D& box) const {
    // dlib's far edges are inclusive: a box from x 40 to 360 becomes left 40, right 359, still 320
    // wide.
    const dlib::rectangle rect(std::lround(box.minX()), std::lround(box.minY()), std::lround(box.maxX()) - 1,
                               std::lround(box.maxY()) - 1);
    const dlib::full_object_detection detection = dlibmodels::fitShape(predictor_->predictor, grey, rect);
    Shape68 shape;
    for (std::size_t i = 0; i < shape.size(); ++i)
        shape[i] = {static_cast<double>(detection.part(i).x()), static_cast<double>(detection.part(i).y())};
    return shape;
}

}  // namespace pellix::vision
