#pragma once
#include <memory>

#include "editor/MenuBar.hpp"
#include "panels/PanelServices.hpp"

namespace pellix {

// The catalogue panel of a tool over a frame: filters, light effects, eyelashes, lip or hair
// colours; none for another tool.
std::shared_ptr<AccessoriesPanel> makeCataloguePanel(Tool tool, core::Rect2D frame, const PanelServices& services = {});
// What the menu bar makes its five panels with.
MenuBar::PanelMaker cataloguePanelMaker(PanelServices services = {});

}  // namespace pellix
