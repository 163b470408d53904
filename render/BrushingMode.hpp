#pragma once
#include <cstdint>

namespace pellix {

// Whether the brushes' stamps add to their texture or take away from it.
enum BrushingMode : int {
    BrushingModeBrushing = 0,
    BrushingModeErasing = 1,
};

// Where the canvas brush's stamps land: gathered in its temporary texture and applied to the mask
// with the drawn intensity, or straight into the mask.
enum LineBlendMode : std::int32_t {
    LineBlendModeIntensity = 0,
    LineBlendModeDirect = 1,
};

}  // namespace pellix
