// Face analysis (detection on a reduced copy plus landmarks on the full picture) against dlib's
// face detector alone on the full-size picture.
#include "bench/BenchSupport.hpp"
#include "bench/PortraitPhoto.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/image/Image.hpp"
#include "platform/vision/SequenceRequestHandler.hpp"

namespace {
using namespace pellix;

// The first analysis reads the landmark model.
const img::Bitmap& photo() {
    static const img::Bitmap& picture = [] () -> const img::Bitmap& {
        const img::Bitmap& bitmap = bench::portraitPhoto();
        vision::DetectFaceLandmarksRequest request;
        const auto performed = vision::SequenceRequestHandler().perform(request, bitmap);
        if (!performed || request.results().size() != 1) core::fatal("face analysis bench: the portrait's face is not found");
        return bitmap;
    }();
    return picture;
}

// Both sides are ready before the timings start: the picture analysed once, the detector read.
const img::Bitmap& preparedPhoto = photo();

void analyse() {
    vision::DetectFaceLandmarksRequest request;
    if (!vision::SequenceRequestHandler().perform(request, preparedPhoto)) core::fatal("face analysis failed");
}

pellix::bench::Registrar faceAnalysis{{"face_analysis", 0.25, analyse, bench::detectWithDlibAtFullSize}};

}  // namespace
