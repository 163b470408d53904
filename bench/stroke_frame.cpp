// One frame of a stroke on a 2048 × 1536 canvas, as the canvas paints it: a 100 px segment of a
// 60 px brush gathered in the canvas brush and applied to its mask with the drawn intensity, then
// a tool pass over the whole canvas through that mask; against a memcpy of one canvas texture.
#include "bench/BenchSupport.hpp"
#include "bench/ByteCopy.hpp"
#include "platform/gpu/Device.hpp"
#include "render/BaseBlend_Metal.hpp"
#include "render/LineBrush_Metal.hpp"
#include "resources/shaders/DefaultLibrary.hpp"
#include "resources/shaders/MaskBlend.hpp"

namespace {
using namespace pellix;

constexpr core::Size2D kCanvas{2048, 1536};

struct StrokeFrame {
    StrokeFrame() {
        gpu::Device::setDefaultLibraryProvider([] {
            auto library = shaders::makeDefaultLibrary();
            library->addFragment<shaders::MaskBlendFragment>("strokeFrame_fragment");
            return library;
        });
        auto& resources = RenderingResources::shared();
        brush = MetalShader::make<LineBrush_Metal>(kCanvas, 1.0f);
        brush->lineBlendMode = LineBlendModeIntensity;
        brush->setBrushOpacity(1);
        brush->setBrushColor(0, 1, 1);
        brush->setBrushScale(120);  // dabs of 60 pixels
        pass = MetalShader::make<BaseBlend_Metal>("common_vertex_func", "strokeFrame_fragment", kCanvas);
        picture = resources.getTextureOf(kCanvas);
        processed = resources.getTextureOf(kCanvas);
        resources.clearTextureWithTexture(picture, {0.8f, 0.6f, 0.5f, 1});
        resources.clearTextureWithTexture(processed, {1, 0, 1, 1});
        pass->textureDrawer->drawWithTexture(picture, pass->currentTexture());
        resources.flushCommandQueue();
    }

    void frame() {
        brush->renderLineFromPoint({900, 700}, {980, 760});  // 100 px
        pass->drawWithTexture(processed, brush->brushDrawnTexture);
        RenderingResources::shared().flushCommandQueue();
    }

    std::shared_ptr<LineBrush_Metal> brush;
    std::shared_ptr<BaseBlend_Metal> pass;
    gpu::TexturePtr picture, processed;
};

StrokeFrame& strokeFrame() {
    static StrokeFrame instance;
    return instance;
}

const bench::Registrar registrar{{"stroke_frame", 4.0, [] { strokeFrame().frame(); }, bench::copying(bench::kPictureBytes)}};

}  // namespace
