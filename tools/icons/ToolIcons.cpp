// Draws the picture of every menu entry (`ToolItem`): one line icon per tool, grey for the entry's
// normal picture and in the accent colour for its selected one, at 1×, 2× and 3×, named as the
// entries name them. Lists what it wrote in tool_icons.txt.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "foundation/ToolItem.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "tools/icons/Glyphs.hpp"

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
    const char* const suffixes[] = {".png", "@2x.png", "@3x.png"};
    for (int scale = 1; scale <= 3; ++scale) {
        const int side = static_cast<int>(iconPoints * scale);
        img::Bitmap pixels(side, side);
        auto context = ui::GraphicsContext::forBitmap(pixels, scale * iconPoints / icons::Pen::grid);
        icons::Pen pen(context, picture.selected ? selectedColour : normalColour);
        if (!icons::drawGlyph(picture.tool, pen)) {
            std::fprintf(stderr, "no picture for the tool of \"%s\"\n", name.c_str());
            return false;
        }
        const std::string file = name + suffixes[scale - 1];
        const auto written = img::Image::make(std::move(pixels), scale)->writePNG(folder / file);
        if (!written) {
            std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), written.error().c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    std::map<std::string, Picture> pictures;
    for (const auto& entry : everyEntry()) {
        if (!entry->type || !entry->iconName || !entry->selectedIcon) {
            std::fprintf(stderr, "a menu entry lacks its tool or a picture name\n");
            return 1;
        }
        if (!add(pictures, *entry->iconName, {*entry->type, false}) ||
            !add(pictures, *entry->selectedIcon, {*entry->type, true})) {
            std::fprintf(stderr, "the picture name of \"%s\" is taken by another tool\n", entry->iconName->c_str());
            return 1;
        }
    }
    std::ofstream list(folder / "tool_icons.txt");
    for (const auto& [name, picture] : pictures) {
        if (!write(folder, name, picture)) return 1;
        list << name << '\n';
    }
    return list ? 0 : 1;
}
