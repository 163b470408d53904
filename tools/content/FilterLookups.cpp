/*
 * Turns a table of colour grades into lookup pictures on disk. The categories are first flattened
 * into a list of jobs, a file name with its grade, and the jobs are then rendered in parallel. For
 * each picture the grade's per-channel half is tabulated once per level, and makeLut's callback
 * reads that table before running the half that mixes channels. File names come from positions in
 * the table, so the order of categories and grades is part of the output.
 */
#include "tools/content/FilterLookups.hpp"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Parallel.hpp"
#include "tools/content/ColourGrade.hpp"
#include "tools/content/Lut.hpp"

namespace pellix::tools {
namespace {

// One numbered folder of filters. The position in the list gives the folder's number and the name
// its ending, so the third entry, "B&W", is written to "Filters/03.B&W/". The ampersand stays as
// it is on disk; only ContentTree::url escapes it.
struct FilterCategory {
    std::string name;
    std::vector<ColourGrade> grades;  // after the unchanged first filter
};

// Maps luminance onto a gradient from shadow to highlight. The amount of 0.9 leaves a tenth of the
// original colour in the result, so black under the shadow "111111" comes out at 0.9 × 17/255,
// about 0.06, in each channel. Both codes must have six digits, or fromHex throws while the table
// is being built.
ColourGrade duotone(const char* shadow, const char* highlight) {
    return {.duotoneShadow = fromHex(shadow), .duotoneHighlight = fromHex(highlight), .duotoneAmount = 0.9};
}

// Designated initialisers must follow the order in which ColourGrade declares its fields, and a
// field left out keeps its neutral default. The order written here therefore says nothing about
// the order in which the steps are applied. Append new grades at the end of a category: inserting
// one earlier renumbers the lookups after it, and inserting a category renumbers the later
// folders. In the black and white entries the tones still show, since split toning is added after
// the colour has been removed, and a duotone maps the grey that the monochrome step leaves.
std::vector<FilterCategory> categories() {
    return {
        {"Basic",
         {
             {.exposure = 0.25, .contrast = 0.1, .vibrance = 0.1},                                // bright
             {.warmth = 0.6, .contrast = 0.08},                                                   // warm
             {.warmth = -0.55, .tint = -0.05, .contrast = 0.08},                                  // cool
             {.contrast = 0.25, .saturation = 1.25, .vibrance = 0.2},                             // vivid
             {.exposure = 0.1, .contrast = -0.15, .saturation = 0.9, .fade = 0.08},               // soft
             {.contrast = 0.35, .vibrance = 0.15},                                                // crisp
             {.contrast = -0.05, .saturation = 0.85, .fade = 0.3},                                // matte
             {.warmth = 0.45, .contrast = 0.1, .highlightTone = {0.06, 0.03, -0.03}},             // golden
             {.exposure = 0.08, .tint = 0.35, .shadowTone = {0.02, 0, 0.01}},                     // rosy
             {.exposure = 0.12, .warmth = -0.2, .tint = -0.15, .vibrance = 0.25},                 // fresh
             {.contrast = 0.45, .saturation = 1.15},                                              // punch
             {.saturation = 0.7, .fade = 0.1},                                                    // muted
             {.warmth = 0.15, .contrast = 0.15, .shadowTone = {0, 0.03, 0.05}, .highlightTone = {0.05, 0.03, 0},
              .fade = 0.12},                                                                      // film
             {.exposure = -0.2, .warmth = -0.15, .contrast = 0.3, .saturation = 0.85,
              .shadowTone = {0, 0.02, 0.05}},                                                     // moody
         }},
        {"DuoTone",
         {
             duotone("1B1F4B", "F7C59F"), duotone("3A0F4F", "F9D56E"), duotone("0F3B47", "F59E5B"),
             duotone("5C0F4A", "FFE66D"), duotone("1D3A8A", "F7A8C8"), duotone("14352A", "C8F2D8"),
             duotone("3B1C32", "F5E6CC"), duotone("5A0F1C", "F2D7A6"), duotone("20124D", "7FE7F2"),
             duotone("3E2723", "F8C8C0"), duotone("111111", "E63946"), duotone("0B2545", "A8DADC"),
             duotone("3C1A5B", "FFB997"), duotone("1E4D2B", "F1F7B5"), duotone("4A0E2E", "F4A6B7"),
             duotone("2F3E46", "FFB347"), duotone("123C3C", "D7B9F0"), duotone("14213D", "FF7F6E"),
             duotone("3D1E6D", "8EF6E4"), duotone("222831", "E9C46A"), duotone("0D1B2A", "FF9EC7"),
         }},
        {"B&W",
         {
             {.monochrome = 1},                                                                   // neutral
             {.contrast = 0.45, .monochrome = 1},                                                 // high contrast
             {.exposure = 0.1, .contrast = -0.15, .monochrome = 1, .fade = 0.1},                  // soft
             {.contrast = 0.15, .monochrome = 1, .monoMix = {0.7, 0.25, 0.05}},                   // red filter
             {.monochrome = 1, .monoMix = {0.25, 0.65, 0.1}},                                     // green filter
             {.contrast = 0.2, .monochrome = 1, .monoMix = {0.1, 0.3, 0.6}},                      // blue filter
             {.monochrome = 1, .shadowTone = {0.04, 0.01, -0.04}, .highlightTone = {0.08, 0.04, -0.03}},  // sepia
             {.contrast = 0.15, .monochrome = 1, .shadowTone = {0.03, -0.01, 0.05}},              // selenium
             {.monochrome = 1, .duotoneShadow = fromHex("0B2D5B"), .duotoneHighlight = fromHex("E8F1F8"),
              .duotoneAmount = 0.85},                                                             // cyanotype
             {.contrast = -0.05, .monochrome = 1, .highlightTone = {0.04, 0.03, 0.01}, .fade = 0.08},  // platinum
             {.exposure = -0.15, .contrast = 0.6, .monochrome = 1},                               // noir
             {.monochrome = 1, .fade = 0.3},                                                      // faded
             {.exposure = 0.3, .contrast = 0.1, .monochrome = 1},                                 // bright
             {.contrast = 0.15, .monochrome = 1, .shadowTone = {-0.01, 0.01, 0.05},
              .highlightTone = {0.06, 0.03, -0.02}},                                              // split tone
         }},
        {"Vintage",
         {
             {.warmth = 0.3, .contrast = -0.05, .saturation = 0.85, .fade = 0.25},
             {.gamma = {0.95, 1, 1.15}, .warmth = 0.35, .saturation = 0.9, .highlightTone = {0.05, 0.04, 0},
              .fade = 0.18},
             {.gamma = {1, 1, 0.92}, .contrast = 0.1, .saturation = 0.85, .shadowTone = {0, 0.03, 0.06},
              .highlightTone = {0.06, 0.04, 0}, .fade = 0.2},
             {.gamma = {0.9, 0.95, 1.3}, .contrast = 0.2, .saturation = 1.1, .highlightTone = {0.02, 0.05, 0}},
             {.gamma = {0.95, 1, 1.05}, .contrast = 0.3, .saturation = 1.15, .shadowTone = {0, 0.01, 0.03}},
             {.gamma = {0.95, 1.05, 0.95}, .tint = 0.3, .saturation = 0.8, .fade = 0.22},
             {.exposure = 0.25, .warmth = 0.2, .contrast = -0.1, .saturation = 0.65, .fade = 0.2},
             {.warmth = 0.3, .monochrome = 0.6, .highlightTone = {0.06, 0.03, -0.02}, .fade = 0.12},
             {.gamma = {1.05, 1, 0.95}, .contrast = 0.12, .shadowTone = {-0.02, 0.04, 0.05},
              .highlightTone = {0.05, 0.02, -0.02}, .fade = 0.1},
             {.tint = 0.25, .saturation = 0.8, .highlightTone = {0.04, 0.01, 0.02}, .fade = 0.2},
         }},
        {"Western",
         {
             {.warmth = 0.6, .contrast = 0.15, .saturation = 0.9, .highlightTone = {0.05, 0.02, -0.03}},
             {.warmth = 0.35, .contrast = 0.05, .saturation = 0.7, .fade = 0.15},
             {.warmth = 0.5, .tint = 0.1, .contrast = 0.15, .highlightTone = {0.07, 0.02, -0.02}},
             {.contrast = 0.2, .vibrance = 0.1, .shadowTone = {-0.03, 0.03, 0.06}, .highlightTone = {0.06, 0.02, -0.04}},
             {.exposure = -0.1, .warmth = 0.45, .contrast = 0.25, .saturation = 0.8, .shadowTone = {0.03, 0.01, -0.01}},
             {.exposure = 0.1, .warmth = 0.7, .contrast = 0.1, .vibrance = 0.15},
             {.gamma = {1, 1, 1.1}, .warmth = 0.25, .saturation = 0.75, .fade = 0.1},
             {.exposure = -0.05, .warmth = 0.3, .contrast = 0.4, .saturation = 0.85, .fade = 0.05},
         }},
        {"Summer",
         {
             {.exposure = 0.2, .warmth = 0.35, .vibrance = 0.2},
             {.exposure = 0.15, .warmth = 0.1, .vibrance = 0.25, .shadowTone = {-0.01, 0.03, 0.05}},
             {.contrast = 0.15, .saturation = 1.2, .vibrance = 0.2, .shadowTone = {-0.02, 0.03, 0.03}},
             {.exposure = 0.12, .warmth = 0.25, .tint = 0.15, .highlightTone = {0.05, 0.02, 0.01}},
             {.exposure = 0.18, .warmth = 0.2, .tint = -0.1, .highlightTone = {0.04, 0.05, -0.02}},
             {.exposure = 0.1, .warmth = -0.35, .vibrance = 0.2, .shadowTone = {-0.02, 0.03, 0.05}},
             {.exposure = 0.25, .contrast = -0.1, .saturation = 0.75, .fade = 0.18},
             {.exposure = 0.2, .tint = 0.25, .saturation = 0.85, .fade = 0.15},
             {.exposure = 0.1, .warmth = 0.55, .contrast = 0.12, .highlightTone = {0.06, 0.04, 0}},
             {.warmth = 0.3, .tint = 0.2, .contrast = 0.1, .vibrance = 0.15},
             {.exposure = 0.2, .warmth = -0.2, .contrast = 0.05, .saturation = 0.9},
         }},
    };
}

}  // namespace

void writeFilterLookups(const ContentTree& tree) {
    // Holds its own copy of the grade, so rendering needs nothing from the category table.
    struct Job {
        std::string file;
        ColourGrade grade;
    };
    std::vector<Job> jobs;
    const auto all = categories();
    for (std::size_t c = 0; c < all.size(); ++c) {
        char folder[64];
        // Numbers start at 1 and are padded to two digits. The buffer leaves room for a category
        // name of 51 characters beside the fixed parts; snprintf would cut a longer one, losing
        // the closing slash.
        std::snprintf(folder, sizeof folder, "Filters/%02zu.%s/", c + 1, all[c].name.c_str());
        // Runs one step past the number of grades because index 0 is the unchanged filter. The 14
        // grades of "Basic" thus give lookup01 to lookup15.
        for (std::size_t i = 0; i <= all[c].grades.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "lookup%02zu.png", i + 1);
            // A default ColourGrade leaves colours as they are, apart from rounding. The others
            // are shifted by one: i = 1 takes grades[0] and is named lookup02.
            jobs.push_back({std::string(folder) + name, i == 0 ? ColourGrade{} : all[c].grades[i - 1]});
        }
    }
    // The job list is complete before the work is split up and is only read from here on. Folder
    // and lookup numbers make the file names distinct, so no two jobs write the same picture.
    core::parallelFor(0, static_cast<int>(jobs.size()), 1, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            const ColourGrade& grade = jobs[j].grade;
            // The table lives for one job and the callback below refers to it, so makeLut has to
            // be done with the callback before this iteration ends.
            Rgb curves[lutLevels];
            for (int level = 0; level < lutLevels; ++level) {
                const double v = level / double(lutLevels - 1);
                // A grey input runs all three curves at once: as perChannel keeps the channels
                // apart, the .r of the result depends on the red input alone, and likewise for
                // green and blue. This replaces several pow calls per colour with lutLevels
                // evaluations per grade.
                curves[level] = grade.perChannel({v, v, v});
            }
            // Adding 0.5 before the cast rounds to the nearest level. Plain truncation could drop
            // a value that division left just under its level to the one below. Inputs must lie
            // within 0…1, since the index is not clamped.
            const auto level = [](double v) { return static_cast<int>(v * (lutLevels - 1) + 0.5); };
            tree.writePNG(jobs[j].file, makeLut([&](Rgb c) {
                // Each channel is looked up at its own level, so the red, green and blue parts
                // usually come from three different entries. Put together they equal perChannel of
                // the whole colour when its channels sit on table levels, which makes the result
                // the same as ColourGrade::apply.
                return grade.acrossChannels({curves[level(c.r)].r, curves[level(c.g)].g, curves[level(c.b)].b});
            }));
        }
    });
}

}  // namespace pellix::tools
