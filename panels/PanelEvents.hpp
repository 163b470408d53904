#pragma once
#include <string>

#include "foundation/Tool.hpp"

namespace pellix {

// "edit-" and the tool's event name in lower case ("edit-filters", "edit-adjust-light fx"): how
// the panels' button names begin.
std::string panelButtonPrefix(Tool tool);
// "Clicked" on the editing screen with the button name.
void tagPanelClick(const std::string& buttonName);

}  // namespace pellix
