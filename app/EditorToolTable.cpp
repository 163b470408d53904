/*
 * Two stateless lookups keyed by the tool: one builds its list of tunes, the other names who gets
 * the canvas's touches. Each switch has a default, so a tool without a case still gets an answer.
 */
#include "app/EditorToolTable.hpp"

#include <algorithm>

#include "editor/MenuBar.hpp"
#include "foundation/GPUTuneCreator.hpp"
#include "platform/core/Console.hpp"

namespace pellix {

TuneList editorTunes(Tool tool) {
    // The default tune stays in the first place unless a case replaces it. Only the panel tools
    // can fill the other two, so callers must expect null there.
    TuneList tunes{Tune::createDefaultTune(), nullptr, nullptr};
    switch (tool) {
        case Tool::Whiten: tunes[0] = Tune::createTune(0.5f, 0, 1); break;
        case Tool::Tavro_Eye:
        case Tool::Tavro_Nose:
        case Tool::Tavro_Lip: tunes[0] = Tune::createTuneForFace1(0, -1, 1, 0, -100, 100); break;
        case Tool::Tavro_Face: tunes[0] = Tune::createTuneForFace1(0, 0, 1, 0, 0, 100); break;
        case Tool::LensBlur: tunes[0] = Tune::createTune(0, 0, 1); break;
        case Tool::HSBC: tunes[0] = GPUTuneCreator::CreateTunes().front(); break;
        case Tool::Eye:
        case Tool::Lip:
        case Tool::Hair: {
            // The panel tools' tunes are the menu's own: one table for both.
            const TuneList panel = MenuBar::panelTunes(tool);
            // Copies from the first place on, so the default tune set above is overwritten too.
            std::copy(panel.begin(), panel.end(), tunes.begin());
            break;
        }
        default: break;
    }
    return tunes;
}

ToolTouchRouting touchRoutingFor(Tool tool) {
    switch (tool) {
        case Tool::LensBlur:
        case Tool::LightFX:
        case Tool::HSBC:
        case Tool::Eye:
        case Tool::Lip:
        case Tool::Hair: return ToolTouchRouting::noStrokes;
        case Tool::Accessories:
        case Tool::Accessories_size:
        case Tool::Accessories_reshape: return ToolTouchRouting::accessoriesLayer;
        // A newly added tool lands here without notice and receives strokes until it is given a
        // case.
        default: return ToolTouchRouting::canvasStrokes;
    }
}

}  // namespace pellix
