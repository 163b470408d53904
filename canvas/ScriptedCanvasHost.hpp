#pragma once
// What a canvas host answers the canvas for an edit made without the editor (the main job's
// scripted edit, benchmarks): every change may become a step, and no accessories or touches are
// in the way.
#include "canvas/MetalCanvasView.hpp"

namespace pellix {

struct ScriptedCanvasHost : MetalCanvasViewDelegate {
    bool isCanvasEditingEnabled() override { return true; }
    bool isCanvasSlidingEnabled() override { return true; }
    bool isAccessoriesLayerEnabled() override { return false; }
    bool handleTouchesBegan(const ui::TouchSet&, const ui::TouchEvent&) override { return false; }
    bool handleTouchesMoved(const ui::TouchSet&, const ui::TouchEvent&) override { return false; }
    bool handleTouchesEnded(const ui::TouchSet&, const ui::TouchEvent&) override { return false; }
    void showProgressAnimation() override {}
    double currentZoomScale() override { return 1; }
};

}  // namespace pellix
