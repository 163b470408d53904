#pragma once
#include <filesystem>
#include <memory>
#include <opencv2/core.hpp>

#include "platform/core/Geometry.hpp"
#include "platform/core/Result.hpp"
#include "platform/vision/Constellation.hpp"

namespace pellix::vision {

// dlib's 68-point face shape predictor. Its model file is large and slow to read, so it is
// read once per process, on first use; the file's location is a setting.
class ShapeModel {
public:
    ~ShapeModel();
    ShapeModel(const ShapeModel&) = delete;
    ShapeModel& operator=(const ShapeModel&) = delete;

    // The model file of the Debian package libdlib-data.
    static std::filesystem::path defaultPath();
    static std::filesystem::path path();
    // Where the next use reads the model from; a model already read from another file is replaced then.
    static void setPath(std::filesystem::path path);

    // The model at path(), read on first use and kept; concurrent first users wait for one read.
    // A file that is missing or unreadable is an error each time (nothing is kept).
    static core::Result<std::shared_ptr<const ShapeModel>> shared();

    // The 68 points of the face inside `box` (pixels of `grey`, a CV_8UC1 picture), in those pixels.
    Shape68 fit(const cv::Mat& grey, const core::Rect2D& box) const;

private:
    struct Predictor;
    explicit ShapeModel(std::unique_ptr<Predictor> predictor);
    static core::Result<std::shared_ptr<const ShapeModel>> read(const std::filesystem::path& path);

    std::unique_ptr<Predictor> predictor_;
};

}  // namespace pellix::vision
