// Every face pass at its slider ends on every face of a folder of real photos (group photos,
// close-ups, a photo without people): set PELLIX_FACE_PHOTOS to the folder. Writes one picture per
// photo (rows: eyes, nose, lips, face shape; columns: the photo, the low end, the high end) and
// checks that nothing outside the faces moved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "effects/EyesBlend_Metal.hpp"
#include "effects/FaceBlend_Metal.hpp"
#include "effects/LipBlend_Metal.hpp"
#include "effects/NoseBlend_Metal.hpp"
#include "tests/effects/FaceTuningSupport.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

// A pass with all its sliders at one end; the smile's low end is 0.
std::shared_ptr<GlimoraBlendBase> atEnd(int kind, core::Size2D size, float v) {
    // The kind is also the row of the finished sheet, from eyes at 0 to face shape at 3; any
    // number not named lands in the face shape. All sliders of a pass are set together, which
    // gives its strongest combined warp.
    switch (kind) {
        case 0: {
            auto p = MetalShader::make<EyesBlend_Metal>(size);
            p->setSliderValueSize(v), p->setSliderValueWidth(v), p->setSliderValueHeight(v), p->setSliderValueDistance(v);
            return p;
        }
        case 1: {
            auto p = MetalShader::make<NoseBlend_Metal>(size);
            p->setSliderValueSize(v), p->setSliderValueWidth(v), p->setSliderValueLift(v), p->setSliderValueTip(v);
            return p;
        }
        case 2: {
            auto p = MetalShader::make<LipBlend_Metal>(size);
            p->setSliderValueSize(v), p->setSliderValueWidth(v), p->setSliderValueHeight(v);
            return p;
        }
        default: {
            auto p = MetalShader::make<FaceBlend_Metal>(size);
            // Smile runs from 0 to 1, so at the low end it stays neutral while width and jaw still
            // go to −1.
            p->setSliderValueSmile(std::max(v, 0.0f)), p->setSliderValueWidth(v), p->setSliderValueJaw(v);
            return p;
        }
    }
}

TEST(FacePhotosTest, EveryPassAtItsEndsOnEveryFaceOfThePhotos) {
    const char* folder = std::getenv("PELLIX_FACE_PHOTOS");
    // Without the folder the test counts as skipped, not as passed.
    if (!folder) GTEST_SKIP() << "PELLIX_FACE_PHOTOS names no folder of photos";
    std::vector<std::filesystem::path> photos;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".jpg" || entry.path().extension() == ".png") photos.push_back(entry.path());
    // A directory is listed in no fixed order; sorting makes runs and their traces comparable.
    std::sort(photos.begin(), photos.end());
    ASSERT_FALSE(photos.empty());
    for (const auto& path : photos) {
        SCOPED_TRACE(path.filename().string());
        auto image = img::Image::load(path);
        ASSERT_TRUE(image) << image.error();
        // Everything after this uses the upright pixels, so the faces found, the sizes and the
        // drawn results share one orientation.
        const img::Bitmap picture = (*image)->uprightBitmap();
        const core::Size2D size = test::sizeOf(picture);
        const auto faces = test::facesIn(picture);
        cv::Mat outside(picture.height(), picture.width(), CV_8U, cv::Scalar(255));
        // Each face clears its box, grown by 0.3, from the mask. The box is cut to the picture
        // because a matrix region beyond the border throws. With no face found the mask stays
        // full, and the whole photo has to come back unchanged.
        for (const auto& face : faces) outside(test::grownBox(*face, 0.3) & cv::Rect(0, 0, picture.width(), picture.height())).setTo(0);
        std::vector<cv::Mat> rows;
        for (int kind = 0; kind < 4; ++kind) {
            std::vector<cv::Mat> row{picture.mat()};
            for (float v : {-1.0f, 1.0f}) {
                // Each slider end starts again from the photo, so the low end's warp does not
                // carry over into the high end's.
                auto working = test::textureOf(picture);
                for (const auto& face : faces) {
                    auto pass = atEnd(kind, size, v);
                    test::drawn(*pass, working, test::canvasLandmarks(*face, picture));
                    // The result goes back into the working texture, so the next face is warped on
                    // top of it and a group photo ends with all its faces changed. The landmarks
                    // still come from the original photo.
                    pass->textureDrawer->drawWithTexture(pass->blenedTexture(), working);
                }
                const img::Bitmap out = test::bitmapOf(working);
                cv::Mat difference, changed;
                cv::absdiff(out.mat(), picture.mat(), difference);
                // The four channel differences are summed into one channel, as countNonZero takes
                // only single-channel input. Sums saturate at 255 and do not wrap, so a change
                // cannot vanish.
                cv::transform(difference, changed, cv::Matx14f(1, 1, 1, 1));
                changed.setTo(0, outside == 0);
                EXPECT_EQ(cv::countNonZero(changed), 0) << "pass " << kind << " at " << v;
                // The pixels are cloned because the row outlives this round's bitmap.
                row.push_back(out.mat().clone());
            }
            cv::Mat joined;
            cv::hconcat(row, joined);
            rows.push_back(joined);
        }
        cv::Mat sheet;
        cv::vconcat(rows, sheet);
        // Sheets are only ever made smaller: three columns of 1600 give 4800 and a scale of 0.5,
        // while a sheet narrower than 2400 keeps its size.
        const double scale = std::min(1.0, 2400.0 / sheet.cols);
        cv::resize(sheet, sheet, {}, scale, scale, cv::INTER_AREA);
        img::Image::make(img::Bitmap(sheet))->writePNG(test::outputPath("face_photos_" + path.stem().string() + ".png"));
    }
}

}  // namespace
}  // namespace pellix
