#pragma once
#include "effects/FxlaneBlend_Metal.hpp"

namespace pellix {

// The automatic retouch's pass: the picture smoothed by high-pass skin smoothing (amount 0.8)
// becomes `filteredTexture`, and the blend moves the picture towards it by the intensity. The
// skin mask plays no part here: ModifiedRetouchDrawer_Metal keeps the result to the skin.
class AutoRetouchBlend_Metal : public FxlaneBlend_Metal {
public:
    static constexpr double kAmount = 0.8;

    explicit AutoRetouchBlend_Metal(core::Size2D size) : FxlaneBlend_Metal(size, "common_vertex_func", "autoRetouch_fragment") {}

    // Smooths the picture and keeps the result; a missing picture changes nothing and says so.
    void generateFilteredTexture(const img::ImagePtr& image) override;
};

}  // namespace pellix
