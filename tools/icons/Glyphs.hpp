#pragma once
#include "foundation/Tool.hpp"
#include "tools/icons/Pen.hpp"

namespace pellix::icons {

// Draws the picture of a tool; false for a tool that has none (only `None`).
bool drawGlyph(Tool tool, Pen& pen);

}  // namespace pellix::icons
