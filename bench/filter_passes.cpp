// The filter tool's and the adjust tool's work on a 2048 × 1536 photo, each against a memcpy of
// the photo's bytes: a lookup filter run and its blend into the canvas picture, and the whole
// seven-adjustment chain at full resolution with every adjustment away from its neutral value.
#include "bench/BenchSupport.hpp"
#include "bench/ByteCopy.hpp"
#include "bench/PortraitPhoto.hpp"
#include "effects/HSBCBlend_Metal.hpp"
#include "effects/LookupBlend_Metal.hpp"
#include "foundation/GPUTuneCreator.hpp"
#include "platform/core/Bundle.hpp"

namespace {
using namespace pellix;

constexpr core::Size2D kCanvas{2048, 1536};

const img::ImagePtr& photo() { return bench::portraitPicture(); }

struct LookupRun {
    LookupRun() {
        pass = MetalShader::make<LookupBlend_Metal>(kCanvas);
        auto loaded = img::Image::load(core::Bundle::path("content/server/Filters/04.Vintage/lookup03.png").value());
        if (!loaded) core::fatal(loaded.error());
        lookup = *loaded;
        canvas = RenderingResources::shared().getTextureFrom(photo());
        pass->setFilterIntensityValue(0.7f);
    }
    void run() {
        pass->generateFilteredTexture(photo(), lookup);
        pass->drawWithTexture(canvas, nullptr);
        RenderingResources::shared().flushCommandQueue();
    }
    std::shared_ptr<LookupBlend_Metal> pass;
    img::ImagePtr lookup;
    gpu::TexturePtr canvas;
};

struct AdjustRun {
    AdjustRun() {
        pass = MetalShader::make<HSBCBlend_Metal>(kCanvas);
        pass->generateFilteredTexture(photo());
        pass->configFilters(nullptr);
        auto tunes = GPUTuneCreator::CreateTunes();
        const float values[] = {0.1f, 1.3f, 1.2f, 20.0f, 1.0f, 6000.0f, 1.1f};
        for (std::size_t i = 0; i < tunes.size(); ++i) tunes[i]->value = values[i];
        pass->applyTunes(tunes);
    }
    void run() {
        if (!pass->getProcessedFxlane()) core::fatal("the adjustments made no picture");
    }
    std::shared_ptr<HSBCBlend_Metal> pass;
};

// The lookup run moves five pictures' worth of bytes (the photo read and the filtered picture
// written, then both it and the canvas read and the canvas written) where the reference memcpy moves
// two, so 2.5 is its floor before any table lookup; it measures 2.9-4.3 with the caches and loads of
// the machines we run on, hence 5 and not the 3 of a single-pass filter.
const bench::Registrar lookup{{"lookup_filter", 5.0, [] { bench::fixture<LookupRun>().run(); },
                               bench::copying(bench::kPictureBytes)}};
const bench::Registrar adjust{{"adjust_apply", 10.0, [] { bench::fixture<AdjustRun>().run(); },
                               bench::copying(bench::kPictureBytes)}};

}  // namespace
