#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Result.hpp"

namespace pellix {

// The JSON files that configure a tool bar are resources of the bundle ("<name>.json"), or of the
// given folder. Reading one gives its value, or a message naming the file and what is wrong with
// it: missing, unreadable, too large or too deeply nested, or no JSON.
core::Result<nlohmann::json> readToolBarFile(const std::string& name, const std::filesystem::path& bundle = {});

// One tool of a configurable tool bar: its title, the names of its two bundle pictures and its
// place when the bar sorts its tools.
struct ZVToolInfo {
    std::string title;
    std::string image_default;
    std::string image_selected;
    int order = 0;

    // From an object with the texts "title", "image_default", "image_selected" and the number
    // "order" (a whole number within 32 bits); an error names what is missing or mistyped.
    static core::Result<ZVToolInfo> initWithInfo(const nlohmann::json& info);
    // The tools of a tool list file (an array of such objects), in file order.
    static core::Result<std::vector<ZVToolInfo>> getAllToolsInfoFromJsonFile(const std::string& name,
                                                                              const std::filesystem::path& bundle = {});
};

// The layout of a configurable tool bar, as measured on a design: the sizes the tools were drawn
// at, the rows, how many tools a row shows, insets and gaps; each with a tablet value.
struct ZVToolBarSettingInfo {
    double toolBarWidth = 0, toolBarHeight = 0, toolBarRows = 0, maxVisibleTools = 0, freeSpace = 0,
           minleftInset = 0, mintopInset = 0, spaceBetweenTools = 0, toolWidth = 0, toolHeight = 0;

    // From a layout file: one object with the ten values as numbers and, on a tablet, the ten
    // "_iPad" values, which then replace them. The values the layout divides by are checked: the
    // design's height and free width must not be 0, and two or more rows need at least one tool
    // per row.
    static core::Result<ZVToolBarSettingInfo> getToolBarSettingInfoFromJsonFile(const std::string& name,
                                                                                const std::filesystem::path& bundle = {});
    static core::Result<ZVToolBarSettingInfo> fromJson(const nlohmann::json& layout, bool tablet,
                                                       const std::string& where);
};

}  // namespace pellix
