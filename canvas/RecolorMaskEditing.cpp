/*
 * Lends the canvas's picture and masks to the editing screen and carries the finished masks back
 * to that canvas.
 */
#include "canvas/RecolorMaskEditing.hpp"

namespace pellix {

std::shared_ptr<RecolorMaskEditing> RecolorMaskEditing::connect(MaskEditingVC& screen,
                                                                const std::shared_ptr<MetalCanvasView>& canvas) {
    if (!canvas) return nullptr;
    auto masks = canvas->recolorMasks();
    // A missing second mask is let through, so mask2 may be null; both early returns come before
    // the first write to the screen.
    if (!masks.picture || !masks.first) return nullptr;
    auto link = std::make_shared<RecolorMaskEditing>();
    link->canvas_ = canvas;
    screen.image = masks.picture;
    screen.previewImage = masks.picture;
    screen.mask1 = std::move(masks.first);
    screen.mask2 = std::move(masks.second);
    screen.delegate = link;
    return link;
}

void RecolorMaskEditing::maskEditingDidFinish(img::ImagePtr mask1, img::ImagePtr mask2) {
    if (const auto canvas = canvas_.lock()) canvas->setRecolorMasks(mask1, mask2);
}

}  // namespace pellix
