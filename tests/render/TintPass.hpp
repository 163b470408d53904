#pragma once
// A tool pass for tests: paints a fixed colour into the picture through the stroke mask, as the
// colour brush does (where the mask is empty the picture stays as it is).
#include <array>
#include <memory>

#include "render/BaseBlend_Metal.hpp"
#include "tests/render/BrushTestSupport.hpp"

namespace pellix::test {

class TintPass : public BaseBlend_Metal {
public:
    TintPass(core::Size2D size, std::array<float, 4> colour = {0.9f, 0.1f, 0.6f, 1})
        : BaseBlend_Metal("common_vertex_func", kMaskBlendFunction, size), colour_(colour) {}

    void initialise() override {
        BaseBlend_Metal::initialise();
        tint = resources->getTextureOf(size);
        resources->clearTextureWithTexture(tint, colour_);
    }
    // The current texture holds the picture; the tint replaces it by the mask's coverage.
    void drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr& maskTexture) override {
        BaseBlend_Metal::drawWithTexture(tint, maskTexture);
    }
    using BaseBlend_Metal::drawWithTexture;

    gpu::TexturePtr tint;

private:
    std::array<float, 4> colour_;
};

}  // namespace pellix::test
