#pragma once
#include <functional>
#include <string>

#include "foundation/Tool.hpp"
#include "foundation/Tune.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

class GLCanvasContainerView;

// The tunes the editing screen gives a tool when it is chosen: three places, the first driven by
// the main slider, the second by the slider strip, the third unused.
TuneList editorTunes(Tool tool);

// Who takes the canvas's touches and what the undo buttons follow while a tool is open.
enum class ToolTouchRouting {
    // Undo and redo hidden; the scroll view hands no touches to the tool (lens blur, light
    // effects, adjust, eyelash, lip and hair).
    noStrokes,
    // Undo and redo hidden; the accessories layer comes forward and takes the touches.
    accessoriesLayer,
    // The undo buttons follow the canvas's stroke undo; strokes reach the tool.
    canvasStrokes,
};
ToolTouchRouting touchRoutingFor(Tool tool);

// Canvas tools the screen dispatches to that the canvas does not offer yet (smoothing, healing,
// automatic retouch, teeth whitening, the replay of recorded strokes after a brush sub-tool). Each empty entry is a gap: the screen says so on the console
// and the tool changes nothing; the automatic retouch then answers no picture, which the screen
// treats as a failed retouch. Fill an entry to give the tool its canvas operation.
struct CanvasToolGaps {
    std::function<void(GLCanvasContainerView&, int variation)> activateSmooth;
    std::function<void(GLCanvasContainerView&)> activateHeal;
    std::function<img::ImagePtr(GLCanvasContainerView&)> applyAutoRetouch;
    std::function<img::ImagePtr(GLCanvasContainerView&)> removeAutoRetouch;
    std::function<void(GLCanvasContainerView&, const TunePtr&)> activateTeethWhitening;
    std::function<void(GLCanvasContainerView&)> showRecordedStrokes;

    // The console line of a gap that was reached.
    static void reportMissing(const std::string& operation);
};

}  // namespace pellix
