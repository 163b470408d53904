// Draws the picture of every menu entry (`ToolItem`): one line icon per tool, grey for the entry's
// normal picture and in the accent colour for its selected one, at 1×, 2× and 3×, named as the
// entries name them. Lists what it wrote in tool_icons.txt.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "foundation/ToolItem.hpp"
#include "tools/icons/Glyphs.hpp"
#include "tools/support/Generator.hpp"

namespace {
using namespace pellix;

constexpr double iconPoints = 40;
constexpr ui::Color normalColour{0.42, 0.42, 0.45, 1};
constexpr ui::Color selectedColour{0.91, 0.25, 0.48, 1};

struct Picture {
    Tool tool;
    bool selected;
};

ToolItem::List everyEntry() {
    ToolItem::List all;
    for (const auto& list : {ToolItem::features(), ToolItem::faceTools(), ToolItem::glimoraTools(),
                             ToolItem::adjustTools(), ToolItem::makeupTools()})
        all.insert(all.end(), list.begin(), list.end());
    for (int n = 0; n < Tool::count; ++n) {
        const auto subTools = ToolItem::subTools(static_cast<Tool::Case>(n));
        all.insert(all.end(), subTools.begin(), subTools.end());
    }
    return all;
}

// Adds a name; false when the name already stands for another tool.
bool add(std::map<std::string, Picture>& pictures, const std::string& name, Picture picture) {
    auto [it, added] = pictures.emplace(name, picture);
    if (added) return true;
    // One picture for both states of an entry: its normal look.
    if (it->second.tool == picture.tool) {
        it->second.selected = it->second.selected && picture.selected;
        return true;
    }
    return false;
}

bool write(const std::filesystem::path& folder, const std::string& name, const Picture& picture) {
    return tools::writeScaledPictures(folder, name, iconPoints, icons::Pen::grid, [&](ui::GraphicsContext& context) {
        icons::Pen pen(context, picture.selected ? selectedColour : normalColour);
        if (icons::drawGlyph(picture.tool, pen)) return true;
        std::fprintf(stderr, "no picture for the tool of \"%s\"\n", name.c_str());
        return false;
    });
}

bool writeAll(const std::filesystem::path& folder) {
    std::map<std::string, Picture> pictures;
    for (const auto& entry : everyEntry()) {
        if (!entry->type || !entry->iconName || !entry->selectedIcon) {
            std::fprintf(stderr, "a menu entry lacks its tool or a picture name\n");
            return false;
        }
        if (!add(pictures, *entry->iconName, {*entry->type, false}) ||
            !add(pictures, *entry->selectedIcon, {*entry->type, true})) {
            std::fprintf(stderr, "the picture name of \"%s\" is taken by another tool\n", entry->iconName->c_str());
            return false;
        }
    }
    std::ofstream list(folder / "tool_icons.txt");
    for (const auto& [name, picture] : pictures) {
        if (!write(folder, name, picture)) return false;
        list << name << '\n';
    }
    return static_cast<bool>(list);
}

}  // namespace

int main(int argc, char** argv) { return tools::runGenerator(argc, argv, writeAll); }
