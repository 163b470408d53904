#pragma once
#include <memory>

#include "canvas/MetalCanvasView.hpp"
#include "face/MaskEditingVC.hpp"

namespace pellix {

// The mask editor on the canvas's lip or hair colour tool: the screen gets the edited picture
// with the tool's masks, and the masks the user finishes become the tool's masks.
class RecolorMaskEditing : public MaskEditingVCDelegate {
public:
    // Fills the screen and becomes its delegate, which the screen holds weakly: the caller keeps
    // the link while the screen is up. None, the screen unchanged, when the tool has no masks.
    static std::shared_ptr<RecolorMaskEditing> connect(MaskEditingVC& screen, const std::shared_ptr<MetalCanvasView>& canvas);
    void maskEditingDidFinish(img::ImagePtr mask1, img::ImagePtr mask2) override;

private:
    std::weak_ptr<MetalCanvasView> canvas_;
};

}  // namespace pellix
