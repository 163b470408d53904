#pragma once
// What the face benchmarks share: the real portrait as a 2048 × 1536 photo, and the reference,
// dlib's face detector on that photo at full size.
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>

#include <opencv2/imgproc.hpp>

#include "platform/core/Fatal.hpp"
#include "platform/image/Image.hpp"

namespace pellix::bench {

// The portrait enlarged to 1536 × 1536, its sides filled by reflection.
inline const img::Bitmap& portraitPhoto() {
    static const img::Bitmap picture = [] {
        auto portrait = img::Image::load(PELLIX_SOURCE_DIR "/tests/data/portrait.png");
        if (!portrait) core::fatal(portrait.error());
        cv::Mat enlarged, framed;
        cv::resize((*portrait)->uprightBitmap().mat(), enlarged, {1536, 1536}, 0, 0, cv::INTER_LINEAR);
        cv::copyMakeBorder(enlarged, framed, 0, 0, 256, 256, cv::BORDER_REFLECT);
        return img::Bitmap(framed);
    }();
    return picture;
}

// The same photo as one shared picture.
inline const img::ImagePtr& portraitPicture() {
    static const img::ImagePtr picture = img::Image::make(portraitPhoto());
    return picture;
}

inline void detectWithDlibAtFullSize() {
    static dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    cv::Mat grey;
    cv::cvtColor(portraitPhoto().mat(), grey, cv::COLOR_BGRA2GRAY);
    if (detector(dlib::cv_image<unsigned char>(grey)).empty()) core::fatal("dlib found no face");
}

}  // namespace pellix::bench
