#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Parallel.hpp"
#include "tools/content/Colour.hpp"
#include "tools/content/Lut.hpp"
#include "tools/content/MakeupLooks.hpp"

namespace pellix::tools {
namespace {

struct HairLook {
    const char* method;
    const char* colour;    // "color": the whole look, or the lengths and ends
    const char* colourUp;  // "colorUp": the roots; empty when the look has one colour
    int lookups;           // lookup pictures: 2 (for light and for dark hair), 1 or 0
};

struct HairCategory {
    const char* name;
    const char* folder;  // "parent_path"
    std::vector<HairLook> looks;
};

std::vector<HairCategory> hairCategories() {
    return {
        {"Natural", "natural",
         {{"lut", "121014", "", 2}, {"lut", "3B2A22", "", 2}, {"lut", "4E3226", "", 2}, {"lut", "6F3F25", "", 2},
          {"lut", "87331F", "", 2}, {"lut", "B0552A", "", 2}, {"lut", "C4925A", "", 2}, {"lut", "D9B26F", "", 2},
          {"lut", "BFAE93", "", 2}, {"lut", "E4DCCB", "", 2}}},
        {"Fashion", "fashion",
         {{"hsv", "C98A80", "", 0}, {"hsv", "E9A1B8", "", 0}, {"hsv", "A890CC", "", 0}, {"hsv", "2F7F7C", "", 0},
          {"hsv", "2D56B3", "", 0}, {"hsv", "5E1A2D", "", 0}, {"hsv", "BCC0C6", "", 0}, {"lutup", "5A1420", "", 1},
          {"lutup", "6A2A22", "", 1}}},
        {"Ombre", "ombre",
         {{"ombre", "D3A46A", "3B2A22", 0}, {"ombre", "F08A4B", "5A1E1E", 0}, {"ombre", "F2A0C0", "3A2A2E", 0},
          {"ombre", "DDE4EA", "3D3A3C", 0}, {"gradient", "F4A38A", "6F8FD8", 0}, {"gradient", "3FB6A8", "6A4FB0", 0},
          {"hsvupdown", "2D56B3", "E9A1B8", 0}, {"hsvup", "B0552A", "", 0}}},
    };
}

// A gradient map of the hair's luminance onto the shades of one hair colour. The lookup for light
// hair lifts the darks first, so a light colour reads on dark hair; the one for dark hair keeps them.
cv::Mat hairLookup(Rgb target, bool forLightHair) {
    const Rgb shadow = target * 0.3;
    const Rgb highlight = mix(target, {1.0, 0.96, 0.9}, 0.4);
    return makeLut([=](Rgb c) {
        const double y = luma(c);
        const double level = forLightHair ? 0.12 + 0.88 * std::pow(y, 0.7) : 0.04 + 0.92 * std::pow(y, 0.95);
        return level < 0.5 ? mix(shadow, target, level / 0.5) : mix(target, highlight, (level - 0.5) / 0.5);
    });
}

}  // namespace

Json writeHairLooks(const ContentTree& tree) {
    struct Job {
        std::string folder;
        Rgb colour;
        int lookups;
    };
    std::vector<Job> jobs;
    Json catalogue = Json::object();
    const auto categories = hairCategories();
    for (std::size_t c = 0; c < categories.size(); ++c) {
        Json items = Json::array();
        for (std::size_t i = 0; i < categories[c].looks.size(); ++i) {
            const HairLook& look = categories[c].looks[i];
            const int id = static_cast<int>((c + 1) * 100 + i + 1);
            Json record{{"id", id},
                        {"method", look.method},
                        {"imagecount", look.lookups},
                        {"parent_path", categories[c].folder},
                        {"color", look.colour}};
            if (*look.colourUp) record["colorUp"] = look.colourUp;
            items.push_back(std::move(record));
            if (look.lookups > 0)
                jobs.push_back({"makeup/hair/" + std::string(categories[c].folder) + "/" + std::to_string(id) + "/",
                                fromHex(look.colour), look.lookups});
        }
        catalogue[categories[c].name] = std::move(items);
    }
    // A stale record written with the lip catalogue's key; readers skip it.
    catalogue["Fashion"].push_back(
        Json{{"id", 299}, {"method", "hsv"}, {"imageCount", 0}, {"parent_path", "fashion"}, {"color", "7A3FA0"}});

    core::parallelFor(0, static_cast<int>(jobs.size()), 1, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            tree.writePNG(jobs[j].folder + "image_1.png", hairLookup(jobs[j].colour, true));
            if (jobs[j].lookups == 2) tree.writePNG(jobs[j].folder + "image_2.png", hairLookup(jobs[j].colour, false));
        }
    });
    return catalogue;
}

}  // namespace pellix::tools
