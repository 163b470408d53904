// One draw of a placed accessory: a 1024 × 1024 picture (held stretched over the pass, as the
// accessories layer holds it) into a 1024-pixel square in the middle of a 2048 × 1536 drawable,
// through an erase mask, against a memcpy of the drawable's bytes.
#include <opencv2/imgproc.hpp>

#include "bench/BenchSupport.hpp"
#include "bench/ByteCopy.hpp"
#include "bench/PortraitPhoto.hpp"
#include "effects/AccessoriesBlend_Metal.hpp"

namespace {
using namespace pellix;

constexpr int kWidth = 2048, kHeight = 1536;

struct AccessoryDraw {
    AccessoryDraw() {
        auto& resources = RenderingResources::shared();
        layer->setDrawableSize(kWidth, kHeight);
        pass = MetalShader::make<AccessoriesBlend_Metal>(core::Size2D{kWidth, kHeight});
        cv::Mat accessory;
        cv::resize(bench::portraitPhoto().mat(), accessory, {1024, 1024}, 0, 0, cv::INTER_AREA);
        pass->textureDrawer->drawWithTexture(resources.getTextureFrom(img::Image::make(img::Bitmap(accessory))),
                                             pass->currentTexture());
        pass->setBrushTexture(resources.getTextureOf({kWidth, kHeight}));
        const double half = 512;
        const double corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        for (int i = 0; i < 4; ++i) {
            const double x = kWidth / 2.0 + corners[i][0], y = kHeight / 2.0 + corners[i][1];
            pass->setControlCompressed(i, 2 * x / kWidth - 1, 2 * y / kHeight - 1);
        }
        resources.flushCommandQueue();
    }
    void draw() {
        pass->drawWithTexture(nullptr, nullptr, layer->nextDrawable());
        RenderingResources::shared().flushCommandQueue();
    }
    std::shared_ptr<gpu::DrawableLayer> layer = std::make_shared<gpu::DrawableLayer>();
    std::shared_ptr<AccessoriesBlend_Metal> pass;
};

AccessoryDraw& accessoryDraw() {
    static AccessoryDraw instance;
    return instance;
}

const bench::Registrar registrar{{"accessory_draw", 3.0, [] { accessoryDraw().draw(); }, bench::copying(bench::kPictureBytes)}};

}  // namespace
