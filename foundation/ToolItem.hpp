#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Tool.hpp"
#include "foundation/Tune.hpp"

namespace pellix {

// One entry of a menu bar: its pictures, the tool it stands for and that tool's slider parameters.
// Entries are shared by the bars that show them, so the list functions hand out shared pointers.
class ToolItem {
public:
    using Ptr = std::shared_ptr<ToolItem>;
    using List = std::vector<Ptr>;

    std::optional<std::string> iconName;
    std::optional<std::string> selectedIcon;
    std::optional<Tool> type;
    // Changed in place by the slider; an entry without a slider holds one null element.
    TuneList tunes;
    // A separate copy of the initial parameter that resetTune() restores from.
    TunePtr defaultTune;

    ToolItem() = default;
    ToolItem(std::optional<std::string> iconName, std::optional<std::string> selectedIcon, std::optional<Tool> type,
             TuneList tunes);
    // One tune, stored as a one-element list.
    ToolItem(std::optional<std::string> iconName, std::optional<std::string> selectedIcon, std::optional<Tool> type,
             TunePtr tune);

    // Puts a fresh default tune in the first place. The old tune object is replaced, not changed, so
    // whoever still holds it keeps its values. Does nothing without a default tune.
    void resetTune();

    // Each call builds new entries with new tunes.
    static List features();
    static List faceTools();
    static List glimoraTools();
    static List adjustTools();
    static List makeupTools();
    // The sub-tools a tool view shows for `tool`; empty for a tool without a tool view.
    static List subTools(Tool tool);
};

}  // namespace pellix
