#pragma once
// The canvas benchmarks' host: edits and slides are allowed, it takes no touches and shows nothing.
#include "canvas/MetalCanvasView.hpp"

namespace pellix::bench {

struct CanvasHost : MetalCanvasViewDelegate {
    bool isCanvasEditingEnabled() override { return true; }
    bool isCanvasSlidingEnabled() override { return true; }
    bool isAccessoriesLayerEnabled() override { return false; }
    bool handleTouchesBegan(const ui::TouchSet&, const ui::TouchEvent&) override { return false; }
    bool handleTouchesMoved(const ui::TouchSet&, const ui::TouchEvent&) override { return false; }
    bool handleTouchesEnded(const ui::TouchSet&, const ui::TouchEvent&) override { return false; }
    void showProgressAnimation() override {}
    double currentZoomScale() override { return 1; }
};

}  // namespace pellix::bench
