/*
 * Builds the button-name prefix for a tool's panel and sends click events to the tracker.
 */
#include "panels/PanelEvents.hpp"

#include <algorithm>
#include <cctype>

#include "services/EventTracker.hpp"

namespace pellix {

std::string panelButtonPrefix(Tool tool) {
    std::string name(tool.eventName());
    // The unsigned parameter matters: tolower is undefined for a negative char.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "edit-" + name;
}

void tagPanelClick(const std::string& buttonName) {
    EventTracker::tagEvent("Clicked", {{"screen name", "edit"}, {"button name", buttonName}});
}

}  // namespace pellix
