// Drawing a 2048 × 1536 texture over another with "basic_fragment", against a memcpy of the
// same bytes.
#include "bench/BenchSupport.hpp"
#include "bench/ByteCopy.hpp"
#include "render/RenderingResources.hpp"
#include "render/TextureDrawShader_Metal.hpp"

namespace {
using namespace pellix;

struct Fixture {
    Fixture() {
        auto& r = RenderingResources::shared();
        source = r.getTextureOf({2048, 1536});
        target = r.getTextureOf({2048, 1536});
        // Fills each row's full stride, bytesPerRow, not width times pixel size. The cast keeps
        // the low 8 bits: in row 1, byte 37 gets 259 + 1 = 260, stored as 4.
        for (int y = 0; y < source->height(); ++y)
            for (std::size_t i = 0; i < source->bytesPerRow(); ++i) source->row(y)[i] = static_cast<std::uint8_t>(i * 7 + y);
        drawer = MetalShader::make<TextureDrawShader_Metal>();
    }
    gpu::TexturePtr source, target;
    std::shared_ptr<TextureDrawShader_Metal> drawer;
};

Fixture& fixture() {
    // Built on the first call and kept, so later runs draw with the same two textures and shader.
    static Fixture f;
    return f;
}

bench::Registrar basicDraw{{"gpu_basic_draw", 2.0,
                            [] {
                                auto& f = fixture();
                                f.drawer->drawWithTexture(f.source, f.target);
                                // Flushed within the measured body, so that work the draw leaves
                                // queued is charged to this run and not to a later one.
                                RenderingResources::shared().flushCommandQueue();
                            },
                            bench::copying(bench::kPictureBytes)}};
}  // namespace
