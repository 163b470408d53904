// Writes the files that configure the two JSON tool bars: each bar's tool list (a tool's title is
// its base name, its pictures are the menu's pictures of that tool) and its layout, with the
// values measured on a phone design and on a tablet design.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/ToolItem.hpp"
#include "tools/support/Generator.hpp"

namespace {
using namespace pellix;
using nlohmann::ordered_json;

// The tools of a menu strip; `orderOf` numbers them for bars that sort by order.
template <class Order>
ordered_json toolList(const ToolItem::List& items, Order orderOf) {
    ordered_json list = ordered_json::array();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ToolItem& item = *items[i];
        list.push_back({{"title", std::string(item.type->rawValue())},
                        {"image_default", *item.iconName},
                        {"image_selected", *item.selectedIcon},
                        {"order", orderOf(i, items.size())}});
    }
    return list;
}

struct Design {
    double width, height, rows, visible, left, top, space, tool;
};

// A layout: the free width is what the visible tools leave of the design's width.
ordered_json layout(const Design& phone, const Design& tablet) {
    ordered_json values;
    for (const auto& [d, suffix] : {std::pair{phone, ""}, std::pair{tablet, "_iPad"}}) {
        const std::string s = suffix;
        values["toolBarWidth" + s] = d.width;
        values["toolBarHeight" + s] = d.height;
        values["toolBarRows" + s] = d.rows;
        values["maxVisibleTools" + s] = d.visible;
        values["freeSpace" + s] = d.width - d.tool * d.visible;
        values["minleftInset" + s] = d.left;
        values["mintopInset" + s] = d.top;
        values["spaceBetweenTools" + s] = d.space;
        values["toolWidth" + s] = d.tool;
        values["toolHeight" + s] = d.tool;
    }
    return values;
}

bool write(const std::filesystem::path& file, const ordered_json& value) {
    std::ofstream out(file);
    out << value.dump(2) << '\n';
    if (out) return true;
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return false;
}

bool writeAll(const std::filesystem::path& folder) {
    const auto fileOrder = [](std::size_t i, std::size_t) { return static_cast<int>(i) + 1; };
    // Listed in the file from the last tool to the first; the face-tune bar sorts them back.
    ToolItem::List faceTune = ToolItem::glimoraTools();
    std::reverse(faceTune.begin(), faceTune.end());
    const auto menuOrder = [](std::size_t i, std::size_t n) { return static_cast<int>(n - i); };
    return write(folder / "ZVToolBarAllToolInfo.json", toolList(ToolItem::faceTools(), fileOrder)) &&
           write(folder / "ZVToolBarSettingInfo.json",
                 layout({375, 64, 1, 5, 12, 0, 16, 56}, {768, 84, 1, 8, 24, 0, 24, 72})) &&
           write(folder / "GlimoraToolBarAllToolsInfo.json", toolList(faceTune, menuOrder)) &&
           write(folder / "GlimoraToolBarSettingsInfo.json",
                 layout({375, 64, 1, 4, 16, 0, 24, 56}, {768, 84, 1, 6, 32, 0, 32, 72}));
}

}  // namespace

int main(int argc, char** argv) { return tools::runGenerator(argc, argv, writeAll); }
