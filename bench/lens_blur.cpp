// The lens blur on a 2048 × 1536 photo. Live: one frame after the focus circle moved, as a phone
// shows it (the picture fitted to a 390-point-wide view at 3 pixels per point, a 70-pixel blur and
// half the darkening), against a memcpy of the photo's bytes. Applied: a live frame, then the same
// chain at full resolution, against OpenCV's Gaussian blur of the photo with the same sigma.
#include <opencv2/imgproc.hpp>

#include "bench/BenchSupport.hpp"
#include "bench/ByteCopy.hpp"
#include "bench/PortraitPhoto.hpp"
#include "effects/Lensblur_Metal.hpp"
#include "effects/ZVRFxlaneView.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/image/DrawContext.hpp"

namespace {
using namespace pellix;

constexpr core::Size2D kPhoto{2048, 1536};

struct LensBlur {
    LensBlur() {
        img::setScreenScale(3);
        display = std::make_shared<ZVRFxlaneView>(core::Rect2D{{0, 0}, {390, 292.5}});
        pass = MetalShader::make<Lensblur_Metal>(kPhoto);
        pass->setFilterIntensityValue(0);
        pass->generateFilteredTexture(img::Image::make(bench::portraitPhoto()));
        pass->setCircleRedius(0.2, 0.17);
        pass->configFilters(display);
        pass->updateBlurRedius(1);
        pass->setOuterBrightness(0.5f);
        live();
    }
    // The circle moved a little, as a pan moves it.
    void live() {
        step = (step + 1) % 16;
        pass->updateFilterOnPoint(true, {0.45 + 0.005 * step, 0.4});
        core::RunLoop::runUntilIdle();
    }
    // As the user applies: after a live frame (so that nothing of a previous apply is reused).
    void apply() {
        live();
        pass->processFxlane();
        core::RunLoop::runUntilIdle();
    }
    std::shared_ptr<ZVRFxlaneView> display;
    std::shared_ptr<Lensblur_Metal> pass;
    int step = 0;
};

LensBlur& lensBlur() {
    static LensBlur instance;
    return instance;
}

void opencvBlur() {
    static cv::Mat out;
    cv::GaussianBlur(bench::portraitPhoto().mat(), out, cv::Size(0, 0), 70, 70, cv::BORDER_REPLICATE);
}

const bench::Registrar live{{"lens_blur_live", 2.0, [] { lensBlur().live(); }, bench::copying(bench::kPictureBytes)}};
const bench::Registrar apply{{"lens_blur_apply", 1.5, [] { lensBlur().apply(); }, opencvBlur}};

}  // namespace
