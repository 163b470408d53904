// Face analysis (detection on a reduced copy plus landmarks on the full picture) against dlib's
// face detector alone on the full-size picture.
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>

#include <opencv2/imgproc.hpp>

#include "bench/BenchSupport.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/image/Image.hpp"
#include "platform/vision/SequenceRequestHandler.hpp"

namespace {
using namespace pellix;

// The real portrait enlarged into a 2048 × 1536 photo, its sides filled by reflection.
const img::Bitmap& photo() {
    static const img::Bitmap picture = [] {
        auto portrait = img::Image::load(PELLIX_SOURCE_DIR "/tests/data/portrait.png");
        if (!portrait) core::fatal(portrait.error());
        cv::Mat enlarged, framed;
        cv::resize((*portrait)->uprightBitmap().mat(), enlarged, {1536, 1536}, 0, 0, cv::INTER_LINEAR);
        cv::copyMakeBorder(enlarged, framed, 0, 0, 256, 256, cv::BORDER_REFLECT);
        img::Bitmap bitmap(framed);
        // The first analysis reads the landmark model.
        vision::DetectFaceLandmarksRequest request;
        const auto performed = vision::SequenceRequestHandler().perform(request, bitmap);
        if (!performed || request.results().size() != 1) core::fatal("face analysis bench: the portrait's face is not found");
        return bitmap;
    }();
    return picture;
}

// Both sides are ready before the timings start: the picture analysed once, the detector read.
const img::Bitmap& preparedPhoto = photo();
dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();

void analyse() {
    vision::DetectFaceLandmarksRequest request;
    if (!vision::SequenceRequestHandler().perform(request, preparedPhoto)) core::fatal("face analysis failed");
}

void detectFullSize() {
    cv::Mat grey;
    cv::cvtColor(preparedPhoto.mat(), grey, cv::COLOR_BGRA2GRAY);
    if (detector(dlib::cv_image<unsigned char>(grey)).empty()) core::fatal("dlib found no face");
}

pellix::bench::Registrar faceAnalysis{{"face_analysis", 0.25, analyse, detectFullSize}};

}  // namespace
