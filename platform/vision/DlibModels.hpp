#pragma once
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_processing/shape_predictor.h>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace pellix::vision {

// The work of dlib's face models, kept apart from what we do with their answers: dlib ships them
// as headers, so they are compiled here, and the sanitizer builds compile this file as they do the
// installed libraries we call.
namespace dlibmodels {

using Level = dlib::array2d<unsigned char>;

// The detector, its built-in weights read once.
const dlib::frontal_face_detector& detector();
// The levels the detector's own pyramid would scan in `working` (a CV_8UC1 picture): each 5/6 of
// the one before, down to its scanner's smallest layer.
std::vector<Level> pyramidOf(const cv::Mat& working);
// Every window of level `index` that any of the detector's filters accepts at `minimumConfidence`
// above its threshold, in the pixels of the first level.
std::vector<dlib::rect_detection> scanLevel(const Level& level, unsigned long index, double minimumConfidence);

// Reads a shape predictor's model file; throws as dlib does when it cannot.
void readShapePredictor(const std::string& path, dlib::shape_predictor& predictor);
// The parts `predictor` places for the face inside `box` of `grey` (a CV_8UC1 picture).
dlib::full_object_detection fitShape(const dlib::shape_predictor& predictor, const cv::Mat& grey,
                                     const dlib::rectangle& box);

}  // namespace dlibmodels
}  // namespace pellix::vision
