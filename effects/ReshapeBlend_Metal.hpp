#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "render/BaseBlend_Metal.hpp"

namespace pellix {

enum class ReshapeType : int { RESHAPE_1 = 0, RESHAPE_2 = 1, REFINE = 2 };

// The free reshape and refine brushes: the finger's path, kept as a list of at most 75
// normalised points, drags the current picture along within a brush-sized area. When the list
// is full the last result becomes the current picture and the list starts again, so strokes of
// any length keep working. Touch locations are canvas pixels with y measured from the bottom.
class ReshapeBlend_Metal : public BaseBlend_Metal {
public:
    static constexpr std::int64_t maxTouchCount = 75;
    static constexpr float defaultReshapeArea = 0.7f;

    ReshapeBlend_Metal(ReshapeType type, core::Size2D size);

    // Points as (x, y) pairs; (−1, −1) separates strokes. Only the first `listCount` count.
    std::array<float, 2 * maxTouchCount> listTouches{};
    std::int64_t listCount = 0;
    // The brush radius as a fraction of the picture's width.
    float currentReshapeArea = defaultReshapeArea;
    // The fall-off of the drag: its Gaussian's width as a fraction of the radius.
    float currentConsSigma;
    bool refineFlag;

    void resetTouchList() { listCount = 0; }
    // Back to the state of a new pass of that type (no touches, the default area), keeping the
    // textures, so that entering the tool again allocates nothing.
    void restart(ReshapeType type);
    // The list keeps one point, the array's last (the 75th), where the next segment starts.
    void keepLastTouch();
    // (x / width, 1 − y / height) of the current texture.
    core::Point2D normalizedPoint(core::Point2D point) const;
    // Adds the point at `listCount`, normalised unless x is negative (how a separator is stored).
    // A full list refuses it: false, and the point is dropped.
    bool addPointToListWith(core::Point2D point);
    // The radius from a brush size in canvas pixels: value × 3.5 / width (0.7 when that is infinite).
    void setReshapeAreaWithArea(double value);

    void reshapeDrawTouchesBeganWithLocation(core::Point2D location);
    void reshapeDrawTouchesMovedWithLocation(core::Point2D location, core::Point2D previousLocation);
    void reshapeDrawTouchesEnded();

    // Both arguments are ignored: the pass drags its current texture into its blend texture.
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) override;
    using BaseBlend_Metal::drawWithTexture;

    // A list of touches with the settings it was drawn with: what draws its drag again on
    // another picture, so that a face's masks can follow the picture.
    struct Batch {
        std::array<float, 2 * maxTouchCount> touches{};
        std::int64_t count = 0;
        float area = defaultReshapeArea;
        float sigma = 0;
        bool refine = false;
    };
    Batch batch() const;
    // The lists baked into the current picture, in order: every switch of the two textures bakes
    // the list drawn last. Emptied by `restart`.
    std::vector<Batch> bakedBatches;
    void switchTexture() override;
    // The last result becomes the current picture and a new list starts.
    void keepResult();
    // `texture` dragged by the batches in turn, as the pass dragged its picture.
    static void warpLike(const std::vector<Batch>& batches, const gpu::TexturePtr& texture);

private:
    bool full() const { return listCount >= maxTouchCount; }
};

}  // namespace pellix
