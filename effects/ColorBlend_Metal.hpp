#pragma once
#include <array>
#include <optional>

#include "platform/ui/Color.hpp"
#include "render/BaseBlend_Metal.hpp"
#include "render/BrushingMode.hpp"

namespace pellix {

// The brush modes the colour pass keeps for its owner: those of the stroke brushes.
using DrawingMode = BrushingMode;

// The colour brush's pass: where the mask is painted the picture takes the chosen colour, fully
// where the mask is full and in proportion where it is partly painted.
class ColorBlend_Metal : public BaseBlend_Metal {
public:
    explicit ColorBlend_Metal(core::Size2D size);

    std::optional<DrawingMode> drawingMode;
    // Red, green, blue and alpha, 0 … 1 (straight); transparent black until one is set.
    std::array<float, 4> colorSelected{};

    virtual bool isDrawingMode(DrawingMode mode) const { return drawingMode == mode; }
    virtual void setDrawingMode(DrawingMode mode) { drawingMode = mode; }
    // Stores the colour's components and answers them (a grey's white value three times).
    virtual std::array<float, 4> setColor(const ui::Color& color);
    virtual void selectedColor(float red, float green, float blue, float alpha);

    // The pass's current picture (texture 0) moved towards the colour (buffer 0) by the mask
    // (texture 1) into the cleared blend texture; the first argument is not read. Committed
    // without waiting.
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) override;
    using BaseBlend_Metal::drawWithTexture;
};

}  // namespace pellix
