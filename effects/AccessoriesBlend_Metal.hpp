#pragma once
#include <array>
#include <memory>
#include <vector>

#include "render/BaseBlend_Metal.hpp"

namespace pellix {

// Draws the accessory being placed straight into the accessories layer's drawable: its picture (the
// pass's current texture) mapped onto the four-cornered shape of `controlLocationCompressed`,
// faded by the opacity and hidden where the erase mask is painted. Corners are pairs (x, y) in
// the drawable's normalised coordinates, −1 … 1 from its left and top edges; the picture's
// top-left, top-right, bottom-right and bottom-left corners land on corners 0 to 3.
class AccessoriesBlend_Metal : public BaseBlend_Metal {
public:
    explicit AccessoriesBlend_Metal(core::Size2D size, std::string vertexFunction = "common_vertex_func",
                                    std::string fragmentFunction = "accessories_fragment");

    std::array<float, 8> controlLocationCompressed{};
    float sliderValueOpacity = 1.0f;
    // The erase mask: its blue channel hides the accessory; none hides nothing.
    gpu::TexturePtr brushTexture;

    // The pipeline, the two textures of the base and a clear erase mask of the pass's size.
    void initialise() override;

    // Corner `index` (0 to 3; any other index is ignored).
    virtual void setControlCompressed(int index, double x, double y);
    virtual void setSlider(float opacity);
    virtual float getSlider() const { return sliderValueOpacity; }
    virtual void setBrushTexture(const gpu::TexturePtr& texture);

    // The accessory draws only into a drawable.
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) override;
    // Draws the accessory over transparent black into the drawable's texture, presents it and
    // commits without waiting; the two textures given are not read. Without a drawable nothing is
    // drawn. The pass remembers where it left the accessory in each texture it drew into, and a
    // later frame in the same texture redraws only there and where the accessory now lies: the
    // drawables' textures are written by this pass alone.
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture,
                         const std::shared_ptr<gpu::Drawable>& drawable) override;

private:
    // The pixels of a width × height drawable the accessory can reach as placed now (empty when
    // a corner is no number): outside it, a draw writes transparent black.
    gpu::Region placementBounds(int width, int height) const;
    // The part of the drawable's texture this frame has to draw; `placed` is remembered for the
    // texture's next frame.
    gpu::Region areaToRedraw(const gpu::Drawable& drawable, gpu::Region placed);

    struct DrawnInto {
        std::weak_ptr<gpu::Texture> texture;
        gpu::Region placed;  // outside it the texture holds transparent black
    };
    std::vector<DrawnInto> drawnInto_;
};

}  // namespace pellix
