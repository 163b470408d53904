#pragma once

#include "foundation/Tool.hpp"
#include "foundation/Tune.hpp"

namespace pellix {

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

}  // namespace pellix
